#pragma once
// Puts the current level into the world: the HUD's level label first, then the building and
// its obstacles (through the environment controller), then the level's building colour on
// the new renderers. The menu state calls it once at start-up, the complete state again on
// its way back to the menu after a won level.
//
// Each level draws its randomness from streams of its own (Engine::Random::SeedStream): one
// for building it, one for its runs, so that a level plays the same however long the session
// has been running and whatever the levels before it drew (and, met again on a later pass
// through the sets, as it did the first time).
//
// A plain object made once per scene by the composition root; Inject resolves its four
// collaborators (each may be set by hand instead, for code-built runs).
#include <cstdint>

namespace Engine::Di {
class Container;
}
namespace Level {
class LevelsManager;
}
namespace Controllers {
class ColorsController;
class EnvironmentController;
}  // namespace Controllers
namespace Ui::Panels {
class SharedPanel;
}

namespace Managers {

class LevelsLoader {
 public:
  void Inject(Engine::Di::Container& container);

  void LoadLevel();

  enum class Stream : std::uint8_t { Build = 0, Run = 1 };
  // The random stream of the current level's building or of its runs.
  static std::uint64_t LevelStream(const Level::LevelsManager& levels, Stream stream);

  void SetLevelsManager(Level::LevelsManager* value) { _levelsManager = value; }
  void SetColorsController(Controllers::ColorsController* value) { _colorsController = value; }
  void SetSharedPanel(Ui::Panels::SharedPanel* value) { _sharedPanel = value; }
  void SetEnvironmentController(Controllers::EnvironmentController* value) { _environmentController = value; }

 private:
  Level::LevelsManager* _levelsManager = nullptr;
  Controllers::ColorsController* _colorsController = nullptr;
  Ui::Panels::SharedPanel* _sharedPanel = nullptr;
  Controllers::EnvironmentController* _environmentController = nullptr;
};

}  // namespace Managers
