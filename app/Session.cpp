#include "app/Session.h"

#include <SDL.h>

#include <charconv>
#include <chrono>
#include <exception>

#include "app/EngineModules.h"
#include "app/LevelWatcher.h"
#include "app/PortraitView.h"
#include "app/Runner.h"
#include "app/ShowcaseComponents.h"
#include "app/StartupWorker.h"
#include "app/bot/LevelBot.h"
#include "engine/assets/AssetError.h"
#include "engine/assets/SceneLoader.h"
#include "engine/core/Log.h"
#include "engine/core/QuitRequest.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputReplayer.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Renderer.h"
#include "engine/ui/FocusNavigator.h"
#include "engine/ui/Font.h"
#include "engine/ui/StringTable.h"
#include "game/GameComponents.h"
#include "game/flow/AnalyticsManager.h"
#include "game/flow/installers/SceneContext.h"
#include "game/foundation/DataSaver.h"
#include "game/foundation/GameClock.h"
#include "game/level/LevelsManager.h"
#include "game/presentation/AudioController.h"
#include "game/presentation/OptionsController.h"
#include "game/presentation/panels/PauseMenu.h"
#include "game/presentation/settings/LanguageChoice.h"

#ifndef RAPPEL_SOURCE_ASSETS
#define RAPPEL_SOURCE_ASSETS "assets"
#endif

namespace App {

namespace {

constexpr const char* kDefaultScene = "scenes/game";
constexpr const char* kShippedFont = "fonts/DejaVuSans-Bold.ttf";
#ifdef __EMSCRIPTEN__
constexpr bool kLoadBesideTheWindow = false;  // the page runs without threads
#else
constexpr bool kLoadBesideTheWindow = true;
#endif

std::uint64_t ChooseSeed(const Options& options) {
  // The bot in the window plays a fixed run too, so a designer can watch one again.
  if (!options.seed && options.bot) return 1;
  if (options.seed) return *options.seed;
  // Headless and fixed-frame runs are reproducible by default; a player gets a fresh game
  // each launch.
  if (options.headless || options.fixedFrameTime) return 1;
  return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

// --font, else the font shipped with the assets, else (empty) the system's font folders.
std::string ChooseFont(const Options& options, const std::filesystem::path& assetsRoot) {
  if (!options.font.empty()) return options.font;
  const std::filesystem::path shipped = assetsRoot / kShippedFont;
  // With an error_code a file that cannot be examined counts as absent instead of throwing, and
  // the choice falls through to the empty path.
  std::error_code ec;
  return std::filesystem::is_regular_file(shipped, ec) ? shipped.string() : std::string();
}

std::string SceneOf(const Options& options) { return options.scene.empty() ? kDefaultScene : options.scene; }

// A recording replays the run it was made on: its level, seed and scene stand in for options
// not given, and one given otherwise is refused (the replay would run to another outcome).
bool TakeRecordedRun(Options& options, std::string& error) {
  if (options.replay.empty()) return true;
  Engine::InputReplayer recording;
  if (!recording.Load(options.replay)) return true;  // the frame driver reports it
  const auto refuse = [&](const char* what, std::string_view recorded, const std::string& asked,
                          const char* option) {
    error = options.replay + ": recorded on " + what + " " + std::string(recorded) + ", not on " + what +
            " " + asked + " (" + option + "); a replay runs the recorded " + what;
    return false;
  };
  if (const std::string_view level = recording.Described("level"); !level.empty()) {
    int recorded = 0;
    const auto [end, ec] = std::from_chars(level.data(), level.data() + level.size(), recorded);
    if (ec != std::errc() || end != level.data() + level.size() || recorded < 1) {
      error = options.replay + ": the recorded level \"" + std::string(level) + "\" is not a level number";
      return false;
    }
    if (options.level > 0 && options.level != recorded)
      return refuse("level", level, std::to_string(options.level), "--level");
    options.level = recorded;
  }
  if (const std::string_view seed = recording.Described("seed"); !seed.empty()) {
    std::uint64_t recorded = 0;
    const auto [end, ec] = std::from_chars(seed.data(), seed.data() + seed.size(), recorded);
    if (ec != std::errc() || end != seed.data() + seed.size()) {
      error = options.replay + ": the recorded seed \"" + std::string(seed) + "\" is not a seed";
      return false;
    }
    if (options.seed && *options.seed != recorded)
      return refuse("seed", seed, std::to_string(*options.seed), "--seed");
    options.seed = recorded;
  }
  if (const std::string_view scene = recording.Described("scene"); !scene.empty()) {
    if (!options.scene.empty() && options.scene != scene)
      return refuse("scene", scene, options.scene, "--scene");
    options.scene = std::string(scene);
  }
  return true;
}

// Every language, checked against English (what is missing or unused goes to the log), on
// the main thread before anything loads: the scene's texts are filled from it as they load.
bool LoadStrings(const Options& options, const std::filesystem::path& assetsRoot, std::string& error) {
  Engine::StringTable& strings = Engine::StringTable::Global();
  std::error_code ec;
  if (std::filesystem::is_directory(assetsRoot / "strings", ec)) {
    try {
      strings.LoadFolder(assetsRoot / "strings");
    } catch (const Engine::Assets::AssetError& e) {
      error = e.what();
      return false;
    }
  } else {
    // A designer's folder of a few scenes: their texts show as written, keys as keys.
    Engine::Log::Warning("no strings folder in " + assetsRoot.string() + ": keyed texts show their keys");
    strings.Clear();
  }
  bool complete = true;
  for (const Engine::StringTable::Problems& problems : strings.Check())
    complete = complete && problems.Empty();
  std::string loaded;
  for (const std::string& code : strings.AllLanguages()) loaded += " " + code;
  Engine::Log::Info("strings:" + loaded + " (" + std::to_string(strings.Keys().size()) + " keys)" +
                    (complete ? ", every language complete" : ", see the warnings above"));
  if (!options.lang.empty() && !strings.Has(options.lang)) {
    std::string known;
    for (const std::string& code : strings.AllLanguages()) known += (known.empty() ? "" : ", ") + code;
    error = "--lang: no language '" + options.lang + "' in " + (assetsRoot / "strings").string() +
            " (there are " + known + ")";
    return false;
  }
  return true;
}

}  // namespace

void Session::DescribeRecording(std::uint64_t seed) {
  // Read back by TakeRecordedRun when the recording is replayed.
  if (auto* levels = _container.TryResolve<Level::LevelsManager>())
    _driver.DescribeRun("level", std::to_string(levels->Level()));
  _driver.DescribeRun("seed", std::to_string(seed));
  _driver.DescribeRun("scene", SceneOf(_options));
}

Session::Session(const Options& options) : _options(options) {}

// --lang, else the player's choice in the save, else the system's preferred languages.
// Headless runs (tests, the bot, reports) skip the system's: they play the same everywhere.
void Session::ChooseLanguage() {
  const std::vector<std::string> preferred =
      _options.headless ? std::vector<std::string>{} : PreferredLanguages();
  Engine::StringTable& strings = Engine::StringTable::Global();
  strings.SetLanguage(Packages::UI::LanguageChoice::Choose(strings, _options.lang,
                                                           Packages::UI::LanguageChoice::Saved(), preferred));
  Engine::Log::Info("language: " + strings.LanguageCode());
}

// Also runs when Open gives up partway, so the audio device, loop and scene may not exist yet.
Session::~Session() {
  // The scene's components talk to the services below them on the way out.
  if (_platform.audio) _platform.audio->StopAll();
  // The loop was built on the scene, so it goes first. Both are reset by hand, not left to member
  // destruction, so that DataSaver still has its store while the components are destroyed.
  _loop.reset();
  _scene.reset();
  // DataSaver is set statically and outlasts the session, while the store belongs to _platform and
  // is destroyed after this body.
  Others::DataSaver::SetStore(nullptr);
}

std::unique_ptr<Session> Session::Open(const Options& asked, int& status, std::string& error,
                                       const PrepareAssets& prepare) {
  status = kExitOk;
  Options options = asked;
  if (!TakeRecordedRun(options, error)) {
    status = kExitBadData;
    return nullptr;
  }
  const std::uint64_t seed = ChooseSeed(options);
  Engine::Random::Global().Seed(seed);
  Engine::Input::Reset();
  Engine::QuitRequest::Clear();
  Others::GameClock::Reset();
  Engine::FocusNavigator::ResetKeysTaken();

  const std::filesystem::path assetsRoot =
      options.assetsDir.empty() ? RAPPEL_SOURCE_ASSETS : options.assetsDir;
  // A font asked for that cannot be used is a bad option, not a run without text.
  if (std::string fontError; !options.font.empty() && !Engine::Font::IsFont(options.font, fontError)) {
    error = "--font " + fontError;
    status = kExitBadData;
    return nullptr;
  }
  Engine::Font::SetFontPath(ChooseFont(options, assetsRoot));
  if (!std::filesystem::is_directory(assetsRoot)) {
    error = "the assets folder " + assetsRoot.string() + " does not exist (see --assets)";
    status = kExitBadData;
    return nullptr;
  }

  if (!LoadStrings(options, assetsRoot, error)) {
    status = kExitBadData;
    return nullptr;
  }

  std::unique_ptr<Session> session(new Session(options));
  if (!session->_driver.Open(options, error)) {
    status = kExitBadData;
    return nullptr;
  }
  std::exception_ptr loadFailure;
  if (!session->OpenPlatformAndLoad(assetsRoot, prepare, error, loadFailure)) {
    status = kExitFailure;
    return nullptr;
  }
  try {
    if (loadFailure) std::rethrow_exception(loadFailure);
  } catch (const Engine::Assets::AssetError& e) {
    error = e.what();
    status = kExitBadData;
    return nullptr;
  } catch (const Engine::Di::ResolveError& e) {
    // A composition root asking for something nobody bound: a mistake in the scene's data.
    error = std::string("the scene's installers: ") + e.what();
    status = kExitBadData;
    return nullptr;
  }
  session->ChooseLanguage();
  if (options.bot) {
    session->_bot =
        std::make_unique<Bot::LevelBot>(*session->_scene, session->_container, options.botSkill, seed);
    if (!session->_bot->Ready()) {
      error = "--bot plays the game scene; " +
              (options.scene.empty() ? std::string(kDefaultScene) : options.scene) + " has no robber to play";
      status = kExitBadData;
      return nullptr;
    }
    session->_driver.SetInputSource(session->_bot.get());
  }
  if (options.watch) {
    if (!session->_container.IsBound<Level::LevelsManager>()) {
      error = "--watch reloads the levels of the game scene; " +
              (options.scene.empty() ? std::string(kDefaultScene) : options.scene) + " has none";
      status = kExitBadData;
      return nullptr;
    }
    session->_watcher =
        std::make_unique<LevelWatcher>(*session->_scene, session->_container, *session->_database);
  }
  Engine::Renderer& renderer = session->_scene->GetOrAddSystem<Engine::Renderer>();
  session->_renderer = &renderer;
  if (!session->_platform.cacheFolder.empty())
    renderer.SetProgramCacheFolder(session->_platform.cacheFolder / "shaders");
  if (Engine::Window* window = session->_platform.window.get(); window && !session->AttachRenderer(*window)) {
    error = "the renderer could not start on this GL context";
    status = kExitFailure;
    return nullptr;
  }
  // A first launch compiles the driver's code for every program and state of the first
  // frame: side by side on helper contexts, instead of one after another in the frame.
  if (session->_platform.window) renderer.WarmUpNextFrame();
  session->DescribeRecording(seed);
  session->_startup.EndPhase("build");
  return session;
}

bool Session::OpenPlatformAndLoad(const std::filesystem::path& assetsRoot, const PrepareAssets& prepare,
                                  std::string& error, std::exception_ptr& loadFailure) {
  // What throws is carried to the caller, from whichever thread ran it. `screen`: the
  // picture's size in the open window, or in the one asked of it (its shape is what the
  // scene needs).
  const glm::ivec2 asked = PortraitViewFor({_options.windowWidth, _options.windowHeight}).size;
  const auto load = [&](glm::ivec2 screen) {
    try {
      LoadScene(assetsRoot, prepare, screen);
    } catch (...) {
      loadFailure = std::current_exception();
    }
  };
  if (!kLoadBesideTheWindow || _options.headless) {
    // The window first: without one, no time goes into loading.
    _platform.OpenServices(_options);
    _startup.EndPhase("services");
    if (!_platform.OpenWindow(_options, error)) return false;
    _startup.EndPhase("window");
    load(_platform.window ? PortraitViewFor(_platform.window->DrawableSize()).size : asked);
    _startup.EndPhase("load");
    return true;
  }
  // Opening the window and its GL context is mostly the driver's own start-up (loading and
  // linking it, talking to the display server); the scene needs none of it until the
  // renderer attaches. So the services open and the scene loads on a worker meanwhile.
  // Nothing the window touches (SDL's video, the GL context) is used by loading, nothing
  // loading makes is looked at before the join, and what they share from the process (its
  // environment, its locale, its heap) is settled before the worker starts or kept apart on
  // it (StartupWorker). The worker is joined whatever happens to the window.
  using Clock = std::chrono::steady_clock;
  Clock::duration servicesTook{}, loadTook{}, fontTook{};
  Engine::Window::PrepareEnvironment();  // before there is a thread to read it
  StartupWorker worker([&] {
    const Clock::time_point start = Clock::now();
    try {
      _platform.OpenServices(_options);
    } catch (...) {
      loadFailure = std::current_exception();
      return;
    }
    const Clock::time_point opened = Clock::now();
    load(asked);  // the window opens meanwhile
    const Clock::time_point loaded = Clock::now();
    // The UI font's atlas is baked by the first frame otherwise.
    if (!loadFailure) Engine::Font::Default();
    servicesTook = opened - start;
    loadTook = loaded - opened;
    fontTook = Clock::now() - loaded;
  });
  const bool opened = _platform.OpenWindow(_options, error);
  const Clock::time_point windowOpened = Clock::now();
  worker.Join();
  // Logged once the worker is done: the log is not to be written from two threads.
  _startup.EndPhase("window", windowOpened);
  _startup.EndPhase("waiting for the load");
  _startup.AddWorkerPhase("services", servicesTook);
  _startup.AddWorkerPhase("load", loadTook);
  _startup.AddWorkerPhase("font", fontTook);
  return opened;
}

bool Session::AttachRenderer(const Engine::Window& window) {
  const PortraitView view = PortraitViewFor(window.DrawableSize());
  return _renderer->AttachContext(view.size, view.origin);
}

void Session::LoadScene(const std::filesystem::path& assetsRoot, const PrepareAssets& prepare,
                        glm::ivec2 screen) {
  _database = std::make_unique<Engine::Assets::AssetDatabase>(assetsRoot, &_components);
  RegisterEngineModules(*_database, _components, _behaviours, *_platform.audio);
  RegisterShowcaseComponents(_components);
  Game::RegisterGameComponents(_components);
  Game::RegisterGameBehaviours(_behaviours);
  Game::RegisterGameAssetLoaders(*_database);
  if (prepare) prepare(*_database);

  _scene = std::make_unique<Engine::Scene>();
  _scene->GetOrAddSystem<Engine::InputSystem>();
  // What wakes reads the screen's size from its camera (the camera's fit, the steering's
  // ratio); the renderer takes the window's real size when it attaches.
  _scene->GetOrAddSystem<Engine::Renderer>().SetTargetSize(screen);
  _container.BindInstance(*_platform.store);
  _container.BindInstance(*_platform.audio);
  _container.BindInstance<Engine::Services::Haptics>(*_platform.haptics);
  _container.BindInstance<Engine::Services::Analytics>(*_platform.analytics);
  _container.BindInstance(*_database);
  _container.BindInstance(_components);
  _container.BindInstance(*_scene);
  Others::DataSaver::SetStore(_platform.store.get());
  Managers::AnalyticsManager::SetService(_platform.analytics.get());

  // Installation and injection happen on the staged scene, before anything wakes; the
  // initialize pass once everything is awake.
  Installers::SceneContext* context = nullptr;
  Engine::Assets::SceneLoader::Load(
      *_scene, *_database, _components, _options.scene.empty() ? kDefaultScene : _options.scene,
      [&](const std::vector<Engine::Node*>& roots) {
        context = Installers::SceneContext::Find(roots);
        if (context) {
          context->InstallBindings(_container, *_scene);
          if (_options.level > 0)
            if (auto* levels = _container.TryResolve<Level::LevelsManager>())
              levels->SetStartLevel(_options.level);
          if (_options.gameSpeed > 0)
            if (auto* options = _container.TryResolve<Controllers::OptionsController>())
              options->OverrideGameSpeed(_options.gameSpeed);
        } else {
          BindSceneComponents(roots);
        }
        _scene->SetInjector(&_container);
      });
  if (context)
    context->Initialize(_container);
  else
    _container.InitializeAll();
  _loop = std::make_unique<Engine::FrameLoop>(*_scene);
  Engine::Time::targetFrameRate = 60;
}

// Scenes without a composition root (the showcase, the gallery): the audio switches are the
// one scene object the container publishes.
void Session::BindSceneComponents(const std::vector<Engine::Node*>& roots) {
  _container.BindSettings(*_database->Load<Controllers::AudioController::Settings>("settings/audio"));
  for (Engine::Node* root : roots)
    if (auto* audio = root->GetInChildren<Controllers::AudioController>(true)) {
      // The first controller found wins; stopping here keeps a second root from binding another
      // instance of the same type.
      _container.BindInstance(*audio);
      break;
    }
  // Comes last, so that the settings and the controller bound above can be injected.
  _container.InjectScene(*_scene);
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
      // Back from the background, the player finds the run on the pause card.
      if (auto* pause = _container.TryResolve<Ui::Panels::PauseMenu>()) pause->PauseForFocusLoss();
      _platform.audio->SetPaused(true);
      _platform.IdleWhilePaused();
      return true;
    case FrameDriver::Next::Step:
      break;
  }
  _platform.audio->SetPaused(false);
  _platform.audio->Update();
  if (window && window->TakeResized()) {
    const PortraitView view = PortraitViewFor(window->DrawableSize());
    _renderer->SetTargetSize(view.size, view.origin);
    _driver.RenderScale().Restart();  // frames of the old size say nothing of the new one's
  }
  if (const float scale = _driver.RenderScale().Scale(); scale != _renderer->RenderScale()) {
    _renderer->SetRenderScale(scale);
    if (Engine::Log::DebugEnabled())
      Engine::Log::Debug("render scale " + std::to_string(_renderer->RenderScale()) + " after frame " +
                         std::to_string(_frames));
  }
  if (_watcher) _watcher->Poll();
  _loop->Step(delta);
  // Presenting leaves the window's back buffer undefined: keep the frame the screenshot is
  // taken of (the last of a --frames run; with no end known, every one).
  const bool lastFrame = _options.frames < 0 || _ticks >= _options.frames;
  if (window && !_options.screenshot.empty() && lastFrame) _renderer->KeepFrame();
  if (window) {
    window->SwapBuffers();
    _driver.FramePresented();
  }
  // On screen once drawn (the same moment the floor programs time): holding the frame rate
  // afterwards is no part of start-up.
  if (_frames == 0) {
    if (window) {
      window->FinishFrame();
      const Engine::WarmUpStats& warmUp = _renderer->LastWarmUp();
      if (warmUp.draws || warmUp.helpersFailed)
        Engine::Log::Debug("start-up: first frame warmed up: " + std::to_string(warmUp.draws) +
                           " kinds of draw made on helper contexts, " + std::to_string(warmUp.programsBuilt) +
                           " programs built there, " + std::to_string(warmUp.helpersFailed) +
                           " helpers that could not start");
    }
    _startup.FirstFramePresented();
  }
  if (window) _platform.PaceFrame();
  if (_frames == 0) _platform.audio->OpenOutput();
  ++_frames;
  return true;
}

int Session::Finish(std::string& error) {
  int status = kExitOk;
  // A failed screenshot does not return early, because the driver must still be closed for the
  // recording. If both fail, the recording's message replaces this one.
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
