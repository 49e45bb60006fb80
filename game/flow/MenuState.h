#pragma once
// The waiting screen: the robber stands on the roof of the current level's building, the
// menu and the HUD show, and the game waits for the player's start (the menu's start control
// calls GameStatesManager::StartGame). Its Initialize, inside the manager's registration,
// sets the 60 fps target and builds the saved level, so the building stands before the
// first frame.
//
// Authored on the GameStatesManager's node: { "type": "MenuState" } (no fields); the
// container injects the loader, the menu panel, the HUD and the environment controller.
#include "game/flow/AState.h"

namespace Controllers {
class EnvironmentController;
}
namespace Ui::Panels {
class MenuPanel;
class SharedPanel;
}  // namespace Ui::Panels

namespace Managers {
class LevelsLoader;
}

namespace States {

class MenuState : public AState {
 public:
  static constexpr int kTargetFrameRate = 60;

  void Inject(Engine::Di::Container& container) override;

  void Initialize(Managers::GameStatesManager& manager) override;
  void Enter(AState* from) override;
  void Exit(AState* to) override;
  void Tick() override {}
  void FixedTick() override {}
  State Name() const override { return State::Menu; }

 private:
  Managers::LevelsLoader* _levelsLoader = nullptr;
  Ui::Panels::MenuPanel* _menuPanel = nullptr;
  Ui::Panels::SharedPanel* _sharedPanel = nullptr;
  Controllers::EnvironmentController* _environmentController = nullptr;
};

}  // namespace States
