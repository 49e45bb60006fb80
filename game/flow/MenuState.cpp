/*
 * Splits its work between a single set-up and a repeated one: Initialize loads the level when the
 * manager registers the state, while Enter refreshes the panels and the environment on each
 * arrival. Injection must come before Initialize, which already uses the loader.
 */
#include "game/flow/MenuState.h"

#include "engine/core/Time.h"
#include "engine/di/Container.h"
#include "game/flow/LevelsLoader.h"
#include "game/presentation/panels/MenuPanel.h"
#include "game/presentation/panels/SharedPanel.h"
#include "game/run/EnvironmentController.h"

namespace States {

void MenuState::Inject(Engine::Di::Container& container) {
  _levelsLoader = container.TryResolve<Managers::LevelsLoader>();
  _menuPanel = container.TryResolve<Ui::Panels::MenuPanel>();
  _sharedPanel = container.TryResolve<Ui::Panels::SharedPanel>();
  _environmentController = container.TryResolve<Controllers::EnvironmentController>();
}

void MenuState::Initialize(Managers::GameStatesManager& manager) {
  AState::Initialize(manager);
  Engine::Time::targetFrameRate = kTargetFrameRate;
  _levelsLoader->LoadLevel();
  // Reset follows the load, so it acts on the level just built.
  _environmentController->Reset();
}

void MenuState::Enter(AState*) {
  _menuPanel->Show();
  _sharedPanel->Show();
  _sharedPanel->Reset();
  _environmentController->MenuReset();
}

// The HUD stays on into the run.
void MenuState::Exit(AState*) { _menuPanel->Hide(); }

}  // namespace States
