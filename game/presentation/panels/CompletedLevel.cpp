#include "game/presentation/panels/CompletedLevel.h"

#include "engine/assets/FieldReader.h"
#include "engine/di/Container.h"
#include "game/character/controller/CharacterController.h"
#include "game/level/LevelsManager.h"
#include "game/presentation/panels/CompletePanel.h"
#include "game/run/LootTally.h"

namespace Ui::Components {

using Gameplay::Character::CharacterController;

void CompletedLevel::ReadFields(Engine::Assets::FieldReader& fields) { fields.Read("panel", _panel); }

void CompletedLevel::Inject(Engine::Di::Container& container) {
  if (!_levelsManager) _levelsManager = container.TryResolve<Level::LevelsManager>();
  if (!_lootTally) _lootTally = container.TryResolve<Controllers::LootTally>();
}

// At creation, not at Awake: the panel is hidden through the whole run it has to hear.
CompletedLevel::CompletedLevel() { CharacterController::OnWin.Subscribe(this, &CompletedLevel::OnWin); }

CompletedLevel::~CompletedLevel() { CharacterController::OnWin.Unsubscribe(this, &CompletedLevel::OnWin); }

void CompletedLevel::Awake() {
  if (!_panel) _panel = Get<Panels::CompletePanel>();
}

// The first announcement of a run counts: once the level has advanced, a later one (the robber
// reaching the street during the escape) must not take the next level's number.
void CompletedLevel::OnWin() {
  if (_waitingForPanel || !_levelsManager) return;
  _level = _levelsManager->Level();
  _waitingForPanel = true;
}

void CompletedLevel::OnEnable() {
  _waitingForPanel = false;
  // Shown without a win heard (a tool showing the panel): the authored label stays.
  if (!_panel || _level < 1) return;
  _panel->UpdateContent(_level, 0, 0);
  if (_lootTally) _panel->UpdateHaul(_lootTally->Haul(), _lootTally->Total());
}

}  // namespace Ui::Components
