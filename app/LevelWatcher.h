#pragma once
// The designer's loop (--watch): the open level is reloaded in place when the level list
// (settings/levels), its level set, a floor layout it uses or its building file changes on
// disk. The files are looked at a few
// times a second; an edit is read and checked as at start-up. A good edit rebuilds the level
// at the menu (at once when the menu shows, else when the attempt in play ends). A broken one
// is shown on screen and written to the log, file, JSON path and message, and the level as it
// was stays in play until the file is fixed.
#include <cstdint>
#include <string>
#include <vector>

namespace Engine {
class Node;
class Scene;
class Text;
}  // namespace Engine
namespace Engine::Assets {
class AssetDatabase;
}
namespace Engine::Di {
class Container;
}

namespace App {

class LevelWatcher {
 public:
  LevelWatcher(Engine::Scene& scene, Engine::Di::Container& container,
               Engine::Assets::AssetDatabase& database);

  // Every frame; looks at the files every kFramesPerLook frames.
  void Poll();

  // The message on screen; empty while the files are good.
  const std::string& Problem() const { return _problem; }
  // A good edit waits for the menu.
  bool ReloadPending() const { return _pending; }
  // Reloads applied so far.
  int Reloads() const { return _reloads; }
  // The asset paths watched now (the level list, then the open level's set, layouts and
  // building).
  std::vector<std::string> WatchedPaths() const;

  static constexpr int kFramesPerLook = 15;

 private:
  struct Watched {
    std::string path;     // asset path ("levels/downtown")
    std::uint64_t stamp;  // hash of the file's bytes; 0 when it cannot be read
  };

  void Collect();
  bool Changed() const;
  void Reload();
  void ReloadList();
  // Puts the edit in play at the next menu, or shows why it cannot be (empty: it can).
  void Finish(const std::string& problem, const std::string& what);
  void ApplyAtMenu();
  void Show(const std::string& message);
  std::uint64_t Stamp(const std::string& path) const;
  std::string SetPath(int setIndex) const;

  Engine::Di::Container& _container;
  Engine::Assets::AssetDatabase& _database;
  Watched _list;                  // the level list
  std::vector<Watched> _watched;  // the open level's set first
  std::string _problem;
  Engine::Node* _panel = nullptr;
  Engine::Text* _text = nullptr;
  int _frames = 0;
  bool _pending = false;
  int _reloads = 0;
};

}  // namespace App
