#include "app/Platform.h"

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/audio/ClipSynthesizer.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/services/ControllerHaptics.h"
#include "engine/services/FileAnalytics.h"
#include "engine/services/NullHaptics.h"
#include "engine/storage/SavePaths.h"
#ifdef __EMSCRIPTEN__
#include "app/WebPlatform.h"
#endif

namespace App {

namespace {
#ifdef __EMSCRIPTEN__
constexpr bool kBrowser = true;
#else
constexpr bool kBrowser = false;
#endif

std::filesystem::path DefaultSaveFolder() {
#ifdef __EMSCRIPTEN__
  return Web::kSaveFolder;
#else
  return Engine::SavePaths::DefaultFolder();
#endif
}

// --save-dir, else the player's folder; a designer's run keeps its own save beside it
// (kDesignerFolder), so neither the bot, nor a script or recording, nor a level opened by
// number ever moves the player's progress.
std::filesystem::path ChooseSaveFolder(const Options& options) {
  if (!options.saveDir.empty()) return options.saveDir;
  if (!options.IsDesignerRun()) return DefaultSaveFolder();
  const std::filesystem::path folder = DefaultSaveFolder() / Platform::kDesignerFolder;
  Engine::Log::Info("Save folder: " + folder.string() +
                    " (a run of the bot, a script, a recording or --level keeps its own save; --save-dir "
                    "chooses another)");
  return folder;
}

// What a window's run feels through: the browser's vibration (and a gamepad), or a game
// controller's rumble on the desktop.
std::unique_ptr<Engine::Services::Haptics> DeviceHaptics() {
#ifdef __EMSCRIPTEN__
  return Web::MakeHaptics();
#else
  return std::make_unique<Engine::Services::ControllerHaptics>();
#endif
}

// The per-user cache folder (XDG): rendered sounds live there between runs. Empty when
// there is no home to put it in.
std::filesystem::path UserCacheFolder() {
  // Only an absolute path is accepted; an unset, empty or relative value falls through to HOME,
  // which is tested the same way.
  if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache == '/')
    return std::filesystem::path(cache) / "Rappel";
  if (const char* home = std::getenv("HOME"); home && *home == '/')
    return std::filesystem::path(home) / ".cache" / "Rappel";
  return {};
}

}  // namespace

Platform::~Platform() {
  // The global pointer is cleared only if it still names this device, so a newer main device is
  // left in place. The members are still alive while this body runs.
  if (Engine::Audio::AudioDevice::Main() == audio.get()) Engine::Audio::AudioDevice::SetMain(nullptr);
}

void Platform::OpenServices(const Options& options) {
  saveFolder = ChooseSaveFolder(options);
  store = std::make_unique<Engine::KeyValueStore>(Engine::SavePaths::SaveFile(saveFolder));
  analytics = std::make_unique<Engine::Services::FileAnalytics>(saveFolder);
#ifdef __EMSCRIPTEN__
  // The save folder's files last only once carried to IndexedDB.
  store->onSaved.Subscribe(&Web::PersistSaves);
  analytics = Web::PersistAfterEachReport(std::move(analytics));
#endif
  if (options.headless)
    haptics = std::make_unique<Engine::Services::NullHaptics>();
  else
    haptics = DeviceHaptics();

  cacheFolder = UserCacheFolder();
  if (!cacheFolder.empty()) Engine::Audio::ClipSynthesizer::SetDiskCache(cacheFolder / "audio");
  Engine::Audio::AudioDeviceOptions audioOptions;
  audioOptions.null = options.headless;
  audioOptions.openLater = true;  // Session opens it once the first frame is on screen
  audio = std::make_unique<Engine::Audio::AudioDevice>(audioOptions);
  Engine::Audio::AudioDevice::SetMain(audio.get());
}

bool Platform::OpenWindow(const Options& options, std::string& error) {
  if (!options.headless) {
    Engine::WindowOptions windowOptions;
    windowOptions.width = options.windowWidth;
    windowOptions.height = options.windowHeight;
    windowOptions.fullscreen = options.fullscreen;
    // WebGL 2 is GLES 3.0; the browser's own frame callback is the vsync.
    windowOptions.gles = kBrowser;
    windowOptions.vsync = !kBrowser;
    std::string reason;
    window = Engine::Window::Create(windowOptions, reason);
    if (!window) {
      error = "cannot open a window: " + reason + " (try --headless)";
      return false;
    }
  }
  return true;
}

void Platform::IdleWhilePaused() const {
  // Waits 50 ms, so a paused loop wakes about 20 times a second instead of spinning.
  if (!kBrowser) SDL_Delay(50);
}

void Platform::PaceFrame() const {
  // Asks the window whether vsync is on, not what was requested. Headless runs have no window and
  // go uncapped.
  if (!kBrowser && window && !window->VsyncEnabled()) window->LimitFrameRate(Engine::Time::targetFrameRate);
}

std::vector<std::string> PreferredLanguages() {
#ifdef __EMSCRIPTEN__
  return Web::PreferredLanguages();
#else
  std::vector<std::string> languages;
  SDL_Locale* locales = SDL_GetPreferredLocales();
  if (!locales) return languages;
  for (const SDL_Locale* locale = locales; locale->language; ++locale)
    languages.push_back(locale->country ? std::string(locale->language) + "-" + locale->country
                                        : std::string(locale->language));
  SDL_free(locales);
  return languages;
#endif
}

}  // namespace App
