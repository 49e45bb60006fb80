#pragma once
// The attempt itself: starts the run, forwards the frame to the environment controller
// (helicopters wake in Tick, the camera follows in LateTick) and turns the robber's outcome
// events into the switch to a result state. It listens to OnWin and OnLose only while it is
// on top, so whichever outcome comes first decides and a later one switches nothing.
//
// Authored on the GameStatesManager's node: { "type": "GameState" } (no fields); the
// container injects the HUD, the environment controller, the levels manager (whose level
// seeds each run's random stream) and the loot tally (counting picks from the run's start to
// its end).
#include "game/flow/AState.h"

namespace Controllers {
class EnvironmentController;
class LootTally;
}  // namespace Controllers
namespace Level {
class LevelsManager;
}
namespace Ui::Panels {
class SharedPanel;
}

namespace States {

class GameState : public AState {
 public:
  void Inject(Engine::Di::Container& container) override;

  void Enter(AState* from) override;
  void Exit(AState* to) override;
  void Tick() override;
  void FixedTick() override {}
  void LateTick() override;
  State Name() const override { return State::Game; }
  // Leaves the robber's (or the car's) static event if still listening.
  void OnDestroy() override;

  // The robber's outcomes, while this state is on top.
  void Win();
  void Lose();
  // Leaves the run for the menu on the same building (the pause card's RESTART, at its
  // fade's mid-point): obstacles, car and the level's steps go back to their start, as after
  // a lost attempt. Nothing is reported: an abandoned attempt is no failure. Ignored unless
  // this state is on top.
  void Restart();

 private:
  Ui::Panels::SharedPanel* _sharedPanel = nullptr;
  Controllers::EnvironmentController* _environmentController = nullptr;
  Level::LevelsManager* _levelsManager = nullptr;
  Controllers::LootTally* _lootTally = nullptr;
  bool _listening = false;
  bool _restarting = false;
};

}  // namespace States
