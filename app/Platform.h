#pragma once
// The platform services of one run: save folder and store, audio device, haptics, analytics
// and (unless headless) the window. Members are declared in set-up order and torn down in
// reverse.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Options.h"
#include "engine/audio/AudioDevice.h"
#include "engine/render/Window.h"
#include "engine/services/Analytics.h"
#include "engine/services/Haptics.h"
#include "engine/storage/KeyValueStore.h"

namespace App {

struct Platform {
  // The folder, inside the player's save folder, where a designer's run keeps its save.
  static constexpr const char* kDesignerFolder = "designer";

  std::filesystem::path saveFolder;
  // The per-user cache folder (XDG): rendered sounds and linked shaders live there between
  // runs. Empty when there is no home to put it in.
  std::filesystem::path cacheFolder;
  std::unique_ptr<Engine::KeyValueStore> store;
  std::unique_ptr<Engine::Audio::AudioDevice> audio;
  std::unique_ptr<Engine::Services::Haptics> haptics;
  std::unique_ptr<Engine::Services::Analytics> analytics;
  std::unique_ptr<Engine::Window> window;

  Platform() = default;
  ~Platform();
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;

  // The save store, analytics, haptics and the audio device (not yet open): what loading the
  // scene needs. Cannot fail; a missing device or folder degrades to silence or no saves.
  void OpenServices(const Options& options);
  // The window and its GL context, unless headless. False with `error` set when the window
  // cannot be opened. Independent of OpenServices and of what it made, so another thread may
  // open those and load the scene meanwhile.
  bool OpenWindow(const Options& options, std::string& error);

  // Between two ticks of a paused run: the desktop sleeps a little. The browser calls back
  // once per display frame anyway (and not at all in a background tab).
  void IdleWhilePaused() const;
  // After a frame was shown: holds to Time::targetFrameRate where the swap does not wait for
  // the display. The browser paces frames itself.
  void PaceFrame() const;
};

// The user's preferred languages, most wanted first, as locale names ("fr-CA", "pt_BR",
// "de"): the system's on the desktop, the browser's (navigator.languages) in the page.
// Empty when none are known.
std::vector<std::string> PreferredLanguages();

}  // namespace App
