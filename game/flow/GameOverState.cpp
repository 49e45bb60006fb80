/*
 * Enter and Exit frame the stay: Enter reports the loss, listens to the fade and shows the panel,
 * and Exit stops listening, hides the panel and resets the run. The fade event reaches ToMenu,
 * which asks the manager for the switch that then calls Exit here. Inject must have run before
 * Enter, as the pointers are used directly.
 */
#include "game/flow/GameOverState.h"

#include "engine/di/Container.h"
#include "game/flow/AnalyticsManager.h"
#include "game/flow/GameStatesManager.h"
#include "game/level/LevelsManager.h"
#include "game/presentation/panels/GameOverPanel.h"
#include "game/presentation/panels/TransitionFadePanel.h"
#include "game/run/EnvironmentController.h"

namespace States {

void GameOverState::Inject(Engine::Di::Container& container) {
  _levelsManager = container.TryResolve<Level::LevelsManager>();
  _gameOverPanel = container.TryResolve<Ui::Panels::GameOverPanel>();
  _fadePanel = container.TryResolve<Ui::Panels::TransitionFadePanel>();
  _environmentController = container.TryResolve<Controllers::EnvironmentController>();
}

void GameOverState::Enter(AState*) {
  Managers::AnalyticsManager::Lose(_levelsManager->Level(), _environmentController->Lose());
  if (!_listening) {
    _fadePanel->OnFade.Subscribe(this, &GameOverState::ToMenu);
    _listening = true;
  }
  _gameOverPanel->Show();
}

void GameOverState::Exit(AState*) {
  if (_listening) {
    // On the way to the menu this runs while OnFade is still being raised, since ToMenu is its
    // handler.
    _fadePanel->OnFade.Unsubscribe(this, &GameOverState::ToMenu);
    _listening = false;
  }
  _gameOverPanel->Hide();
  // The same building again: obstacles, car and the level's steps back to their start.
  _environmentController->Reset();
  _levelsManager->Reset();
}

void GameOverState::ToMenu() { Manager->ToMenu(); }

}  // namespace States
