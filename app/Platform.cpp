#include "app/Platform.h"

#include <cstdlib>

#include "engine/audio/ClipSynthesizer.h"
#include "engine/services/ControllerHaptics.h"
#include "engine/services/FileAnalytics.h"
#include "engine/services/NullHaptics.h"
#include "engine/storage/SavePaths.h"

namespace App {

namespace {

// The per-user cache folder (XDG): rendered sounds live there between runs. Empty when
// there is no home to put it in.
std::filesystem::path UserCacheFolder() {
  if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache == '/')
    return std::filesystem::path(cache) / "Rappel";
  if (const char* home = std::getenv("HOME"); home && *home == '/')
    return std::filesystem::path(home) / ".cache" / "Rappel";
  return {};
}

}  // namespace

Platform::~Platform() {
  if (Engine::Audio::AudioDevice::Main() == audio.get()) Engine::Audio::AudioDevice::SetMain(nullptr);
}

bool Platform::Open(const Options& options, std::string& error) {
  saveFolder =
      options.saveDir.empty() ? Engine::SavePaths::DefaultFolder() : std::filesystem::path(options.saveDir);
  store = std::make_unique<Engine::KeyValueStore>(Engine::SavePaths::SaveFile(saveFolder));
  analytics = std::make_unique<Engine::Services::FileAnalytics>(saveFolder);
  if (options.headless)
    haptics = std::make_unique<Engine::Services::NullHaptics>();
  else
    haptics = std::make_unique<Engine::Services::ControllerHaptics>();

  if (const std::filesystem::path cache = UserCacheFolder(); !cache.empty())
    Engine::Audio::ClipSynthesizer::SetDiskCache(cache / "audio");
  Engine::Audio::AudioDeviceOptions audioOptions;
  audioOptions.null = options.headless;
  audioOptions.openLater = true;  // Session opens it once the first frame is on screen
  audio = std::make_unique<Engine::Audio::AudioDevice>(audioOptions);
  Engine::Audio::AudioDevice::SetMain(audio.get());

  if (!options.headless) {
    Engine::WindowOptions windowOptions;
    windowOptions.width = options.windowWidth;
    windowOptions.height = options.windowHeight;
    windowOptions.fullscreen = options.fullscreen;
    std::string reason;
    window = Engine::Window::Create(windowOptions, reason);
    if (!window) {
      error = "cannot open a window: " + reason + " (try --headless)";
      return false;
    }
  }
  return true;
}

}  // namespace App
