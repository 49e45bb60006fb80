#pragma once
// One run of the game, from platform set-up to the last frame, in steps a caller drives:
// Open, then Step until it returns false, then Finish. The executable's Run does exactly
// that; tests step a session by hand and look inside its scene.
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "app/FrameDriver.h"
#include "app/Options.h"
#include "app/Platform.h"
#include "app/StartupLog.h"
#include "engine/animation/BehaviourRegistry.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Scene.h"
#include "engine/di/Container.h"
#include "engine/loop/FrameLoop.h"

namespace Engine {
class Renderer;
class Window;
}  // namespace Engine

namespace App {

namespace Bot {
class LevelBot;
}
class LevelWatcher;

class Session {
 public:
  // Runs once the asset database exists, before the scene loads: tests and tools put their
  // own data in place there (AssetDatabase::SetJson), e.g. a level list of their own.
  using PrepareAssets = std::function<void(Engine::Assets::AssetDatabase&)>;

  // Null, with the exit status and a printable message, when the run cannot start (bad
  // options, bad data, no window).
  static std::unique_ptr<Session> Open(const Options& options, int& status, std::string& error,
                                       const PrepareAssets& prepare = {});
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // One frame (or one pause tick). False once the run is over: the requested frames ran
  // (pause ticks count), the window was closed, or a replay ended.
  bool Step();
  // Writes the screenshot and the recording. The exit status, with `error` set on failure.
  int Finish(std::string& error);

  Engine::Scene& GetScene() { return *_scene; }
  Platform& GetPlatform() { return _platform; }
  Engine::Assets::AssetDatabase& Database() { return *_database; }
  Engine::Assets::ComponentRegistry& Components() { return _components; }
  // The scene's container: the game's long-lived objects, for tests and tools to look at.
  Engine::Di::Container& Container() { return _container; }
  // The level bot of a --bot run; null otherwise.
  Bot::LevelBot* GetBot() { return _bot.get(); }
  // The level watcher of a --watch run; null otherwise.
  LevelWatcher* GetWatcher() { return _watcher.get(); }
  long FramesRun() const { return _frames; }

 private:
  explicit Session(const Options& options);
  // Opens the platform's services and its window (unless headless) and loads the scene, the
  // window beside the rest where threads exist. False with `error` set when the window
  // cannot be opened; what loading threw is handed back in `loadFailure` either way.
  bool OpenPlatformAndLoad(const std::filesystem::path& assetsRoot, const PrepareAssets& prepare,
                           std::string& error, std::exception_ptr& loadFailure);
  // Starts drawing into the window, the picture where PortraitViewFor puts it.
  bool AttachRenderer(const Engine::Window& window);
  // The asset database, the scene staged, installed, awake and initialized, and its loop.
  // The scene wakes on a screen of `screen` pixels.
  void LoadScene(const std::filesystem::path& assetsRoot, const PrepareAssets& prepare, glm::ivec2 screen);
  void ChooseLanguage();
  void BindSceneComponents(const std::vector<Engine::Node*>& roots);
  // Notes the level, seed and scene in a recording being made.
  void DescribeRecording(std::uint64_t seed);

  Options _options;
  StartupLog _startup;
  FrameDriver _driver;
  Platform _platform;
  // Registries before the database: its loaders keep references to them.
  Engine::Assets::ComponentRegistry _components;
  Engine::BehaviourRegistry _behaviours;
  std::unique_ptr<Engine::Assets::AssetDatabase> _database;
  Engine::Di::Container _container;
  std::unique_ptr<Engine::Scene> _scene;
  std::unique_ptr<Engine::FrameLoop> _loop;
  Engine::Renderer* _renderer = nullptr;  // the scene's, found once at open
  std::unique_ptr<Bot::LevelBot> _bot;
  std::unique_ptr<LevelWatcher> _watcher;
  long _frames = 0;  // frames stepped
  long _ticks = 0;   // frames and pause ticks, for --frames
};

}  // namespace App
