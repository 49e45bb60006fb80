#include "game/run/LootTally.h"

#include <limits>

#include "game/character/states/PickBonusState.h"
#include "game/foundation/DataSaver.h"

namespace Controllers {

using Gameplay::Character::FSM::PickBonusState;

LootTally::~LootTally() {
  if (_subscribed) PickBonusState::OnLootPicked.Unsubscribe(this, &LootTally::OnPicked);
}

void LootTally::Initialize() {
  // A hand-edited or corrupted negative count reads as none rather than as a debt.
  const int saved = Others::DataSaver::GetIntProperty(LootKey, 0);
  _total = saved > 0 ? saved : 0;
  if (_subscribed) return;
  PickBonusState::OnLootPicked.Subscribe(this, &LootTally::OnPicked);
  _subscribed = true;
}

void LootTally::StartRun() {
  _haul = 0;
  _counting = true;
}

void LootTally::EndRun() { _counting = false; }

void LootTally::Bank() {
  // Saturates instead of wrapping: the total is shown, and a wrapped one would go negative.
  _total =
      _haul > std::numeric_limits<int>::max() - _total ? std::numeric_limits<int>::max() : _total + _haul;
  Others::DataSaver::SaveProperty(LootKey, _total);
}

void LootTally::OnPicked(const Engine::Assets::Prefab*, glm::vec3) {
  if (_counting) ++_haul;
}

void LootTally::ResetTotal() {
  _haul = 0;
  _total = 0;
  Others::DataSaver::SaveProperty(LootKey, _total);
}

}  // namespace Controllers
