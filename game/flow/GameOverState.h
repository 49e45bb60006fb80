#pragma once
// After a caught or fallen robber: reports the failed level, shows the game-over panel and,
// at the mid-point of the fade its panel starts, returns to the menu. On the way out the same
// building is put back to its start (obstacles, car, the level's step counter); nothing is
// rebuilt.
//
// Authored on the GameStatesManager's node: { "type": "GameOverState" } (no fields); the
// container injects the levels manager, the game-over panel, the fade panel and the
// environment controller.
#include "game/flow/AState.h"

namespace Controllers {
class EnvironmentController;
}
namespace Level {
class LevelsManager;
}
namespace Ui::Panels {
class GameOverPanel;
class TransitionFadePanel;
}  // namespace Ui::Panels

namespace States {

class GameOverState : public AState {
 public:
  void Inject(Engine::Di::Container& container) override;

  void Enter(AState* from) override;
  void Exit(AState* to) override;
  void Tick() override {}
  void FixedTick() override {}
  State Name() const override { return State::GameOver; }

 private:
  void ToMenu();

  Level::LevelsManager* _levelsManager = nullptr;
  Ui::Panels::GameOverPanel* _gameOverPanel = nullptr;
  Ui::Panels::TransitionFadePanel* _fadePanel = nullptr;
  Controllers::EnvironmentController* _environmentController = nullptr;
  bool _listening = false;
};

}  // namespace States
