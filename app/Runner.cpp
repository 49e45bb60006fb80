#include "app/Runner.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/EngineModules.h"
#include "app/FrameDriver.h"
#include "app/ShowcaseComponents.h"
#include "engine/animation/BehaviourRegistry.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/AssetError.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/SceneLoader.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/di/Container.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/loop/FrameLoop.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/services/ControllerHaptics.h"
#include "engine/services/FileAnalytics.h"
#include "engine/services/NullHaptics.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/storage/SavePaths.h"
#include "game/GameComponents.h"
#include "game/foundation/DataSaver.h"
#include "game/presentation/AudioController.h"

#ifndef RAPPEL_SOURCE_ASSETS
#define RAPPEL_SOURCE_ASSETS "assets"
#endif

namespace App {

namespace {

constexpr const char* kDefaultScene = "scenes/showcase";

void PrintError(const std::string& message) { std::fprintf(stderr, "rappel: %s\n", message.c_str()); }

std::uint64_t ChooseSeed(const Options& options) {
  if (options.seed) return *options.seed;
  // Headless runs are reproducible by default; a player gets a fresh game each launch.
  if (options.headless) return 1;
  return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

// The platform services every run has, in the order they must be torn down (reverse).
struct Platform {
  std::filesystem::path saveFolder;
  std::unique_ptr<Engine::KeyValueStore> store;
  std::unique_ptr<Engine::Audio::AudioDevice> audio;
  std::unique_ptr<Engine::Services::Haptics> haptics;
  std::unique_ptr<Engine::Services::Analytics> analytics;
  std::unique_ptr<Engine::Window> window;
};

bool OpenPlatform(const Options& options, Platform& platform) {
  platform.saveFolder =
      options.saveDir.empty() ? Engine::SavePaths::DefaultFolder() : std::filesystem::path(options.saveDir);
  platform.store = std::make_unique<Engine::KeyValueStore>(Engine::SavePaths::SaveFile(platform.saveFolder));
  platform.analytics = std::make_unique<Engine::Services::FileAnalytics>(platform.saveFolder);
  if (options.headless) {
    platform.haptics = std::make_unique<Engine::Services::NullHaptics>();
  } else {
    platform.haptics = std::make_unique<Engine::Services::ControllerHaptics>();
  }

  Engine::Audio::AudioDeviceOptions audioOptions;
  audioOptions.null = options.headless;
  platform.audio = std::make_unique<Engine::Audio::AudioDevice>(audioOptions);
  Engine::Audio::AudioDevice::SetMain(platform.audio.get());

  if (!options.headless) {
    Engine::WindowOptions windowOptions;
    windowOptions.width = options.windowWidth;
    windowOptions.height = options.windowHeight;
    windowOptions.fullscreen = options.fullscreen;
    std::string error;
    platform.window = Engine::Window::Create(windowOptions, error);
    if (!platform.window) {
      PrintError("cannot open a window: " + error + " (try --headless)");
      return false;
    }
  }
  return true;
}

void BindServices(Engine::Di::Container& container, Platform& platform,
                  Engine::Assets::AssetDatabase& database, Engine::Assets::ComponentRegistry& components) {
  container.BindInstance(*platform.store);
  container.BindInstance(*platform.audio);
  container.BindInstance<Engine::Services::Haptics>(*platform.haptics);
  container.BindInstance<Engine::Services::Analytics>(*platform.analytics);
  container.BindInstance(database);
  container.BindInstance(components);
}

// The scene's own objects that the container publishes (what the game's installers do once
// the game scene exists).
void BindSceneComponents(Engine::Di::Container& container, Engine::Scene& scene) {
  for (std::size_t i = 0; i < scene.RootCount(); ++i)
    if (auto* audio = scene.Root(i)->GetInChildren<Controllers::AudioController>(true)) {
      container.BindInstance(*audio);
      return;
    }
}

int RunLoop(const Options& options, Platform& platform, Engine::Scene& scene, FrameDriver& driver) {
  Engine::Renderer& renderer = scene.GetOrAddSystem<Engine::Renderer>();
  if (platform.window && !renderer.AttachContext(platform.window->DrawableSize())) {
    PrintError("the renderer could not start on this GL context");
    return kExitFailure;
  }
  Engine::FrameLoop loop(scene);
  Engine::Time::targetFrameRate = 60;
  long frames = 0;
  while (options.frames < 0 || frames < options.frames) {
    float delta = 0.0f;
    const FrameDriver::Next next = driver.NextFrame(platform.window.get(), delta);
    if (next == FrameDriver::Next::End) break;
    if (next == FrameDriver::Next::Paused) {
      platform.audio->SetPaused(true);
      SDL_Delay(50);
      continue;
    }
    platform.audio->SetPaused(false);
    if (platform.window && platform.window->TakeResized())
      renderer.SetTargetSize(platform.window->DrawableSize());
    loop.Step(delta);
    if (platform.window) {
      platform.window->SwapBuffers();
      if (!platform.window->VsyncEnabled()) platform.window->LimitFrameRate(Engine::Time::targetFrameRate);
    }
    ++frames;
  }
  if (!options.screenshot.empty() && !renderer.SaveScreenshot(options.screenshot)) {
    PrintError("could not write the screenshot " + options.screenshot +
               (platform.window ? "" : " (a headless run draws nothing; run with a window)"));
    return kExitFailure;
  }
  return kExitOk;
}

}  // namespace

int Run(const Options& options) {
  if (options.help) {
    std::fputs(Usage().c_str(), stdout);
    return kExitOk;
  }
  Engine::Log::SetInfoEnabled(true);
  Engine::Random::Global().Seed(ChooseSeed(options));
  Engine::Input::Reset();

  const std::filesystem::path assetsRoot =
      options.assetsDir.empty() ? RAPPEL_SOURCE_ASSETS : options.assetsDir;
  if (!std::filesystem::is_directory(assetsRoot)) {
    PrintError("the assets folder " + assetsRoot.string() + " does not exist (see --assets)");
    return kExitBadData;
  }

  FrameDriver driver;
  std::string error;
  if (!driver.Open(options, error)) {
    PrintError(error);
    return kExitBadData;
  }

  Platform platform;
  if (!OpenPlatform(options, platform)) return kExitFailure;

  int status = kExitOk;
  try {
    // Registries before the database: its loaders keep references to them.
    Engine::Assets::ComponentRegistry components;
    Engine::BehaviourRegistry behaviours;
    Engine::Assets::AssetDatabase database(assetsRoot, &components);
    RegisterEngineModules(database, components, behaviours, *platform.audio);
    RegisterShowcaseComponents(components);
    Game::RegisterGameComponents(components);
    Game::RegisterGameBehaviours(behaviours);
    Game::RegisterGameAssetLoaders(database);

    Engine::Di::Container container;
    BindServices(container, platform, database, components);
    container.BindSettings(*database.Load<Controllers::AudioController::Settings>("settings/audio"));
    Others::DataSaver::SetStore(platform.store.get());

    Engine::Scene scene;
    scene.SetInjector(&container);
    scene.GetOrAddSystem<Engine::InputSystem>();
    Engine::Assets::SceneLoader::Load(scene, database, components,
                                      options.scene.empty() ? kDefaultScene : options.scene);
    BindSceneComponents(container, scene);
    container.InitializeAll();
    status = RunLoop(options, platform, scene, driver);
    platform.audio->StopAll();
  } catch (const Engine::Assets::AssetError& e) {
    PrintError(e.what());
    status = kExitBadData;
  }
  Others::DataSaver::SetStore(nullptr);
  if (!driver.Close(error)) {
    PrintError(error);
    if (status == kExitOk) status = kExitFailure;
  }
  Engine::Audio::AudioDevice::SetMain(nullptr);
  return status;
}

}  // namespace App
