/*
 * Starts the officer's two animator states by hash and can hold a routine for the length of the
 * move; with no animator set, the plays are skipped.
 */
#include "game/obstacles/roof/RoofPolice.h"

#include "engine/animation/Animator.h"
#include "engine/assets/FieldReader.h"

namespace Gameplay::Obstacles {

void RoofPolice::ReadFields(Engine::Assets::FieldReader& fields) {
  fields.Require("animator", _animator);
  fields.Require("dialoguePoint", _dialoguePoint);
}

void RoofPolice::Move() {
  if (_animator) _animator->Play(_moveHash, 0, 0.0f);
}

void RoofPolice::Reset() {
  if (_animator) _animator->Play(_idleHash, 0, 1.0f);
}

Engine::Routine RoofPolice::MoveWaiter() {
  Move();
  co_await Engine::NextFrame{};
  // Without an animator the wait is zero seconds.
  const float length = _animator ? _animator->GetCurrentStateInfo(0).length : 0.0f;
  co_await Engine::Seconds{length};
}

}  // namespace Gameplay::Obstacles
