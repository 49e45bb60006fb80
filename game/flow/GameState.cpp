#include "game/flow/GameState.h"

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/di/Container.h"
#include "game/character/controller/CharacterController.h"
#include "game/flow/GameStatesManager.h"
#include "game/flow/LevelsLoader.h"
#include "game/level/LevelsManager.h"
#include "game/presentation/panels/SharedPanel.h"
#include "game/run/EnvironmentController.h"
#include "game/run/LootTally.h"

namespace States {

using Gameplay::Character::CharacterController;

void GameState::Inject(Engine::Di::Container& container) {
  _sharedPanel = container.TryResolve<Ui::Panels::SharedPanel>();
  _environmentController = container.TryResolve<Controllers::EnvironmentController>();
  _levelsManager = container.TryResolve<Level::LevelsManager>();
  _lootTally = container.TryResolve<Controllers::LootTally>();
}

void GameState::Enter(AState*) {
  // Subscribed before the run starts, so an outcome during the start is heard.
  if (!_listening) {
    CharacterController::OnWin.Subscribe(this, &GameState::Win);
    CharacterController::OnLose.Subscribe(this, &GameState::Lose);
    _listening = true;
  }
  // Every run starts as the first run of a fresh session would: the level's own random
  // stream, and fixed steps counted from this frame. Otherwise what the run meets (where an
  // officer throws his light, on which frames contacts are found) would depend on what ran
  // before it.
  if (_levelsManager)
    Engine::Random::Global().SeedStream(
        Managers::LevelsLoader::LevelStream(*_levelsManager, Managers::LevelsLoader::Stream::Run));
  Engine::Time::RealignFixedSteps();
  if (_lootTally) _lootTally->StartRun();
  _environmentController->StartGame();
}

void GameState::Exit(AState*) {
  if (_listening) {
    CharacterController::OnWin.Unsubscribe(this, &GameState::Win);
    CharacterController::OnLose.Unsubscribe(this, &GameState::Lose);
    _listening = false;
  }
  _sharedPanel->Hide();
  if (_lootTally) _lootTally->EndRun();
  _environmentController->EndGame();
  if (_restarting) {
    _environmentController->StopSequence();
    _environmentController->Reset();
    if (_levelsManager) _levelsManager->Reset();
  }
}

void GameState::OnDestroy() {
  // The events are static and outlive this object, so a handler left behind would point at a
  // destroyed state.
  if (!_listening) return;
  CharacterController::OnWin.Unsubscribe(this, &GameState::Win);
  CharacterController::OnLose.Unsubscribe(this, &GameState::Lose);
  _listening = false;
}

void GameState::Tick() { _environmentController->Tick(); }

void GameState::LateTick() { _environmentController->LateTick(); }

void GameState::Win() { Manager->SwitchState(State::Complete); }

void GameState::Lose() { Manager->SwitchState(State::GameOver); }

void GameState::Restart() {
  if (Manager->TopState() != this) return;
  _restarting = true;
  Manager->SwitchState(State::Menu);
  _restarting = false;
}

}  // namespace States
