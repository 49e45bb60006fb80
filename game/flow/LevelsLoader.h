#pragma once
// Puts the current level into the world: the HUD's level label first, then the building and
// its obstacles (through the environment controller), then the level's building colour on
// the new renderers. The menu state calls it once at start-up, the complete state again on
// its way back to the menu after a won level.
//
// A plain object made once per scene by the composition root; Inject resolves its four
// collaborators (each may be set by hand instead, for code-built runs).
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
