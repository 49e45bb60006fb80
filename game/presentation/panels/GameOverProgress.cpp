/*
 * Keeps the latest descent percent in _progression and hands it, with the level number, to the
 * panel whenever the node is enabled. Reports are collected from constructor to destructor,
 * whether or not the node is active.
 */
#include "game/presentation/panels/GameOverProgress.h"

#include "engine/assets/FieldReader.h"
#include "engine/di/Container.h"
#include "game/character/controller/CharacterController.h"
#include "game/level/LevelsManager.h"
#include "game/presentation/panels/GameOverPanel.h"

namespace Ui::Components {

using Gameplay::Character::CharacterController;

void GameOverProgress::ReadFields(Engine::Assets::FieldReader& fields) { fields.Read("panel", _panel); }

void GameOverProgress::Inject(Engine::Di::Container& container) {
  // A manager already set through SetLevelsManager wins over the container's.
  if (!_levelsManager) _levelsManager = container.TryResolve<Level::LevelsManager>();
}

// At creation, not at Awake: the panel is hidden through the whole run it has to hear.
GameOverProgress::GameOverProgress() {
  CharacterController::OnMoveDown.Subscribe(this, &GameOverProgress::OnMoveDown);
}

GameOverProgress::~GameOverProgress() {
  CharacterController::OnMoveDown.Unsubscribe(this, &GameOverProgress::OnMoveDown);
}

void GameOverProgress::Awake() {
  if (!_panel) _panel = Get<Panels::GameOverPanel>();
}

// Each report overwrites the one before, so a new attempt's first report replaces the old
// attempt's value.
void GameOverProgress::OnMoveDown(float, float percent) { _progression = percent; }

void GameOverProgress::OnEnable() {
  if (!_panel || !_levelsManager) return;
  _panel->UpdateContent(_levelsManager->Level(), 0, 0, _progression);
}

}  // namespace Ui::Components
