#pragma once
// After a won level: reports the completed level, advances and saves the level number, plays
// the escape (camera down, robber into the car), shows the complete panel once the car has
// left, and at the mid-point of the fade its panel starts returns to the menu. On the way
// out the celebration effect is hidden and the next level is built, so the HUD already shows
// its number when the menu appears.
//
// Authored on the GameStatesManager's node: { "type": "CompleteState" } (no fields); the
// container injects the levels manager and loader, the complete and fade panels, the
// environment controller and the effects manager.
#include "game/flow/AState.h"

namespace Controllers {
class EnvironmentController;
class LootTally;
}  // namespace Controllers
namespace Level {
class LevelsManager;
}
namespace Managers {
class EffectsManager;
class LevelsLoader;
}  // namespace Managers
namespace Ui::Panels {
class CompletePanel;
class TransitionFadePanel;
}  // namespace Ui::Panels

namespace States {

class CompleteState : public AState {
 public:
  void Inject(Engine::Di::Container& container) override;

  void Enter(AState* from) override;
  void Exit(AState* to) override;
  void Tick() override {}
  void FixedTick() override {}
  State Name() const override { return State::Complete; }
  // Leaves the robber's (or the car's) static event if still listening.
  void OnDestroy() override;

 private:
  void ShowPanel();
  void ToMenu();

  Level::LevelsManager* _levelsManager = nullptr;
  Managers::LevelsLoader* _levelsLoader = nullptr;
  Ui::Panels::CompletePanel* _completePanel = nullptr;
  Ui::Panels::TransitionFadePanel* _fadePanel = nullptr;
  Controllers::EnvironmentController* _environmentController = nullptr;
  Controllers::LootTally* _lootTally = nullptr;
  Managers::EffectsManager* _effectsManager = nullptr;
  bool _listening = false;
};

}  // namespace States
