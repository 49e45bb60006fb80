#include "app/Session.h"

#include <SDL.h>

#include <chrono>

#include "app/EngineModules.h"
#include "app/Runner.h"
#include "app/ShowcaseComponents.h"
#include "engine/assets/AssetError.h"
#include "engine/assets/SceneLoader.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Font.h"
#include "game/GameComponents.h"
#include "game/foundation/DataSaver.h"
#include "game/presentation/AudioController.h"

#ifndef RAPPEL_SOURCE_ASSETS
#define RAPPEL_SOURCE_ASSETS "assets"
#endif

namespace App {

namespace {

constexpr const char* kDefaultScene = "scenes/showcase";

std::uint64_t ChooseSeed(const Options& options) {
  if (options.seed) return *options.seed;
  // Headless runs are reproducible by default; a player gets a fresh game each launch.
  if (options.headless) return 1;
  return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

}  // namespace

Session::Session(const Options& options) : _options(options) {}

Session::~Session() {
  // The scene's components talk to the services below them on the way out.
  if (_platform.audio) _platform.audio->StopAll();
  _loop.reset();
  _scene.reset();
  Others::DataSaver::SetStore(nullptr);
}

std::unique_ptr<Session> Session::Open(const Options& options, int& status, std::string& error) {
  status = kExitOk;
  Engine::Random::Global().Seed(ChooseSeed(options));
  if (!options.font.empty()) Engine::Font::SetFontPath(options.font);
  Engine::Input::Reset();

  const std::filesystem::path assetsRoot =
      options.assetsDir.empty() ? RAPPEL_SOURCE_ASSETS : options.assetsDir;
  if (!std::filesystem::is_directory(assetsRoot)) {
    error = "the assets folder " + assetsRoot.string() + " does not exist (see --assets)";
    status = kExitBadData;
    return nullptr;
  }

  std::unique_ptr<Session> session(new Session(options));
  if (!session->_driver.Open(options, error)) {
    status = kExitBadData;
    return nullptr;
  }
  if (!session->_platform.Open(options, error)) {
    status = kExitFailure;
    return nullptr;
  }
  session->_startup.EndPhase("platform");
  try {
    session->Load(assetsRoot);
  } catch (const Engine::Assets::AssetError& e) {
    error = e.what();
    status = kExitBadData;
    return nullptr;
  }
  Engine::Renderer& renderer = session->_scene->GetOrAddSystem<Engine::Renderer>();
  session->_renderer = &renderer;
  if (Engine::Window* window = session->_platform.window.get();
      window && !renderer.AttachContext(window->DrawableSize())) {
    error = "the renderer could not start on this GL context";
    status = kExitFailure;
    return nullptr;
  }
  session->_startup.EndPhase("build");
  return session;
}

void Session::Load(const std::filesystem::path& assetsRoot) {
  _database = std::make_unique<Engine::Assets::AssetDatabase>(assetsRoot, &_components);
  RegisterEngineModules(*_database, _components, _behaviours, *_platform.audio);
  RegisterShowcaseComponents(_components);
  Game::RegisterGameComponents(_components);
  Game::RegisterGameBehaviours(_behaviours);
  Game::RegisterGameAssetLoaders(*_database);

  _container.BindInstance(*_platform.store);
  _container.BindInstance(*_platform.audio);
  _container.BindInstance<Engine::Services::Haptics>(*_platform.haptics);
  _container.BindInstance<Engine::Services::Analytics>(*_platform.analytics);
  _container.BindInstance(*_database);
  _container.BindInstance(_components);
  _container.BindSettings(*_database->Load<Controllers::AudioController::Settings>("settings/audio"));
  Others::DataSaver::SetStore(_platform.store.get());

  _scene = std::make_unique<Engine::Scene>();
  _scene->SetInjector(&_container);
  _scene->GetOrAddSystem<Engine::InputSystem>();
  Engine::Assets::SceneLoader::Load(*_scene, *_database, _components,
                                    _options.scene.empty() ? kDefaultScene : _options.scene);
  _startup.EndPhase("load");
  BindSceneComponents();
  _container.InitializeAll();
  _loop = std::make_unique<Engine::FrameLoop>(*_scene);
  Engine::Time::targetFrameRate = 60;
}

// The scene's own objects that the container publishes (what the game's installers do once
// the game scene exists).
void Session::BindSceneComponents() {
  for (std::size_t i = 0; i < _scene->RootCount(); ++i)
    if (auto* audio = _scene->Root(i)->GetInChildren<Controllers::AudioController>(true)) {
      _container.BindInstance(*audio);
      return;
    }
}

bool Session::Step() {
  // --frames counts pause ticks too: a window that lost the focus (under Xvfb nothing gives
  // it back) must not keep a scripted run going for ever.
  if (_options.frames >= 0 && _ticks >= _options.frames) return false;
  ++_ticks;
  Engine::Window* window = _platform.window.get();
  float delta = 0.0f;
  switch (_driver.NextFrame(window, delta)) {
    case FrameDriver::Next::End:
      return false;
    case FrameDriver::Next::Paused:
      _platform.audio->SetPaused(true);
      SDL_Delay(50);
      return true;
    case FrameDriver::Next::Step:
      break;
  }
  _platform.audio->SetPaused(false);
  _platform.audio->Update();
  if (window && window->TakeResized()) _renderer->SetTargetSize(window->DrawableSize());
  _loop->Step(delta);
  // Presenting leaves the window's back buffer undefined: keep the frame the screenshot is
  // taken of (the last of a --frames run; with no end known, every one).
  const bool lastFrame = _options.frames < 0 || _ticks >= _options.frames;
  if (window && !_options.screenshot.empty() && lastFrame) _renderer->KeepFrame();
  if (window) window->SwapBuffers();
  if (_frames == 0) {
    _startup.FirstFramePresented();
    _platform.audio->OpenOutput();
  }
  if (window && !window->VsyncEnabled()) window->LimitFrameRate(Engine::Time::targetFrameRate);
  ++_frames;
  return true;
}

int Session::Finish(std::string& error) {
  int status = kExitOk;
  if (!_options.screenshot.empty() && !_renderer->SaveScreenshot(_options.screenshot)) {
    error = "could not write the screenshot " + _options.screenshot +
            (_platform.window ? "" : " (a headless run draws nothing; run with a window)");
    status = kExitFailure;
  }
  std::string recordError;
  if (!_driver.Close(recordError)) {
    error = recordError;
    status = kExitFailure;
  }
  return status;
}

}  // namespace App
