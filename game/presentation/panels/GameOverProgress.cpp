/*
 * Gathers the latest descent fraction and the cause of the loss from static events while the card
 * is hidden, and writes them out when its node is enabled. The event handlers only store values;
 * OnEnable sets the headline first, then passes level and fraction to the panel. Awake has to keep
 * the authored headline before that, because showing a cause overwrites it.
 */
#include "game/presentation/panels/GameOverProgress.h"

#include <utility>

#include "engine/assets/FieldReader.h"
#include "engine/di/Container.h"
#include "engine/ui/StringTable.h"
#include "engine/ui/Text.h"
#include "game/character/controller/CharacterController.h"
#include "game/character/states/MoveState.h"
#include "game/level/LevelsManager.h"
#include "game/presentation/panels/GameOverPanel.h"

namespace Ui::Components {

using Gameplay::Character::CharacterController;
using Gameplay::Character::MoveState;

void GameOverProgress::ReadFields(Engine::Assets::FieldReader& fields) {
  fields.Read("panel", _panel);
  fields.Read("headline", _headline);
  for (const auto& [field, key] :
       {std::pair{"caughtHeadline", &_caughtHeadline}, std::pair{"crashHeadline", &_crashHeadline}}) {
    fields.Read(field, *key);
    const Engine::StringTable& strings = Engine::StringTable::Global();
    // The key is checked whether it came from the scene or is the default, but only against a
    // loaded table, so reading fields without one does not fail.
    if (strings.Loaded() && !strings.HasKey(*key))
      fields.Fail(field, "no text \"" + *key + "\" in strings/en.json");
  }
}

void GameOverProgress::Inject(Engine::Di::Container& container) {
  if (!_levelsManager) _levelsManager = container.TryResolve<Level::LevelsManager>();
}

// At creation, not at Awake: the panel is hidden through the whole run it has to hear.
GameOverProgress::GameOverProgress() {
  CharacterController::OnMoveDown.Subscribe(this, &GameOverProgress::OnMoveDown);
  MoveState::OnCaught.Subscribe(this, &GameOverProgress::OnCaught);
  MoveState::OnBreak.Subscribe(this, &GameOverProgress::OnCrash);
}

GameOverProgress::~GameOverProgress() {
  CharacterController::OnMoveDown.Unsubscribe(this, &GameOverProgress::OnMoveDown);
  MoveState::OnCaught.Unsubscribe(this, &GameOverProgress::OnCaught);
  MoveState::OnBreak.Unsubscribe(this, &GameOverProgress::OnCrash);
}

void GameOverProgress::Awake() {
  if (!_panel) _panel = Get<Panels::GameOverPanel>();
  if (!_headline) return;
  _authoredKey = _headline->Key();
  _authoredHeadline = _headline->text;
}

// Each report replaces the one before: a last report of 0.5 reads as 50% on the card.
void GameOverProgress::OnMoveDown(float, float percent) { _progression = percent; }

void GameOverProgress::OnEnable() {
  ShowHeadline();
  if (!_panel || !_levelsManager) return;
  _panel->UpdateContent(_levelsManager->Level(), 0, 0, _progression);
}

// The cause is the latest heard, and is forgotten once shown: the next loss says its own.
void GameOverProgress::ShowHeadline() {
  if (!_headline) return;
  switch (_cause) {
    case Cause::Caught:
      _headline->SetKey(_caughtHeadline);
      break;
    case Cause::Crash:
      _headline->SetKey(_crashHeadline);
      break;
    case Cause::Unknown:
      // No cause was heard: the authored headline is put back, by key if it had one, otherwise as
      // plain text, replacing whatever an earlier loss left there.
      if (_authoredKey.empty())
        _headline->SetText(_authoredHeadline);
      else
        _headline->SetKey(_authoredKey);
      break;
  }
  _cause = Cause::Unknown;
}

}  // namespace Ui::Components
