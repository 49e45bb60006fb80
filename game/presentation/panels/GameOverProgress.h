#pragma once
// Fills the game-over panel in when it is shown: the current level and how far down the
// robber got in this attempt ("COMPLETED: 57%"), from the last descent report
// (CharacterController::OnMoveDown's percent). It listens from the moment it is created, so
// it hears the run even though the panel stays hidden (and the helper asleep) until the loss.
//
// Authored on the game-over panel's node:
//   { "type": "GameOverProgress", "panel": "@Path:GameOverPanel" } (optional: the
//   GameOverPanel on this node). The container injects the levels manager.
#include "engine/core/Component.h"

namespace Engine::Assets {
class FieldReader;
}
namespace Level {
class LevelsManager;
}
namespace Ui::Panels {
class GameOverPanel;
}

namespace Ui::Components {

class GameOverProgress : public Engine::Component {
 public:
  GameOverProgress();
  // Leaves the descent reports (a panel never shown never woke, so OnDestroy would miss it).
  ~GameOverProgress() override;

  void ReadFields(Engine::Assets::FieldReader& fields);
  void Inject(Engine::Di::Container& container) override;
  void Awake() override;
  // The panel is shown: its labels are filled in.
  void OnEnable() override;

  // Descent fraction of the latest report, 0 before any.
  float Progression() const { return _progression; }

  // For code-built panels (tests, tools).
  void SetPanel(Panels::GameOverPanel* panel) { _panel = panel; }
  void SetLevelsManager(Level::LevelsManager* levels) { _levelsManager = levels; }

 private:
  void OnMoveDown(float y, float percent);

  Panels::GameOverPanel* _panel = nullptr;
  Level::LevelsManager* _levelsManager = nullptr;
  float _progression = 0.0f;
};

}  // namespace Ui::Components
