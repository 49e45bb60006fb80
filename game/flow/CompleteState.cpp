#include "game/flow/CompleteState.h"

#include "engine/di/Container.h"
#include "game/flow/AnalyticsManager.h"
#include "game/flow/GameStatesManager.h"
#include "game/flow/LevelsLoader.h"
#include "game/level/LevelsManager.h"
#include "game/presentation/EffectsManager.h"
#include "game/presentation/panels/CompletePanel.h"
#include "game/presentation/panels/TransitionFadePanel.h"
#include "game/run/EnvironmentController.h"
#include "game/run/LootTally.h"
#include "game/run/car/Car.h"

namespace States {

void CompleteState::Inject(Engine::Di::Container& container) {
  _levelsManager = container.TryResolve<Level::LevelsManager>();
  _levelsLoader = container.TryResolve<Managers::LevelsLoader>();
  _completePanel = container.TryResolve<Ui::Panels::CompletePanel>();
  _fadePanel = container.TryResolve<Ui::Panels::TransitionFadePanel>();
  _environmentController = container.TryResolve<Controllers::EnvironmentController>();
  _effectsManager = container.TryResolve<Managers::EffectsManager>();
  _lootTally = container.TryResolve<Controllers::LootTally>();
}

void CompleteState::Enter(AState*) {
  // The level just won, read before it advances. The win is saved before it is reported: a
  // report that fails or stalls must never cost the player the level.
  const int won = _levelsManager->Level();
  if (!_listening) {
    Gameplay::Car::OnLeft.Subscribe(this, &CompleteState::ShowPanel);
    _fadePanel->OnFade.Subscribe(this, &CompleteState::ToMenu);
    _listening = true;
  }
  // The haul is kept the moment the level is, so a game closed during the escape loses neither.
  _levelsManager->NextLevel();
  if (_lootTally) _lootTally->Bank();
  Managers::AnalyticsManager::Complete(won);
  _environmentController->Complete();
}

void CompleteState::Exit(AState*) {
  if (_listening) {
    Gameplay::Car::OnLeft.Unsubscribe(this, &CompleteState::ShowPanel);
    _fadePanel->OnFade.Unsubscribe(this, &CompleteState::ToMenu);
    _listening = false;
  }
  _completePanel->Hide();
  _effectsManager->HideCompleteEffect();
  // The next level replaces the won one before the menu shows it.
  _levelsLoader->LoadLevel();
}

// The fade panel dies with the scene too, so only the car's static event needs leaving.
void CompleteState::OnDestroy() {
  if (_listening) Gameplay::Car::OnLeft.Unsubscribe(this, &CompleteState::ShowPanel);
  _listening = false;
}

void CompleteState::ShowPanel() { _completePanel->Show(); }

void CompleteState::ToMenu() { Manager->ToMenu(); }

}  // namespace States
