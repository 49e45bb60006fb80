/*
 * Authored numbers are read and checked once, then each entry starts the push-off and refills the
 * distance left, which the updates use up by speed times frame time. That one counter also tells
 * whether the descent is over, so OnLanded is raised at most once per entry.
 */
#include "game/character/states/RoofJumpState.h"

#include <memory>

#include "engine/assets/FieldReader.h"
#include "engine/core/Time.h"
#include "game/character/controller/CharacterController.h"
#include "game/character/movement/CharacterMoveController.h"

namespace Gameplay::Character::FSM {

void ReadStatePushOff(Engine::Assets::FieldReader& fields, std::string_view key, PushOffAnimation& out) {
  const nlohmann::json* value = fields.Take(key);
  if (!value) return;
  const Engine::Assets::JsonPath where(fields.Path(), key);
  if (value->is_string()) {
    std::shared_ptr<const PushOffAnimation> asset;
    fields.ReadValue(*value, where, asset);
    // A missing key or an asset that resolves to null leaves the caller's defaults in `out`.
    if (asset) out = *asset;
  } else {
    fields.ReadValue(*value, where, out);
  }
}

void RoofJumpState::ReadFields(Engine::Assets::FieldReader& fields) {
  fields.Read("downSpeed", downSpeed);
  fields.Read("downDistance", downDistance);
  ReadStatePushOff(fields, "pushOffAnimation", pushOffAnimation);
  // Written as a negated comparison so that NaN fails too.
  if (!(downSpeed >= 0.0f)) fields.Fail("downSpeed", "must be 0 or more");
  if (!(downDistance >= 0.0f)) fields.Fail("downDistance", "must be 0 or more");
}

void RoofJumpState::Initialize(Engine::Animator& machine) {
  StateMachineState::Initialize(machine);
  _controller = GetOnMachineNode<CharacterController>();
}

Engine::Event<> RoofJumpState::OnLanded;

void RoofJumpState::OnStateEnter(Engine::Animator&, const Engine::AnimatorStateInfo&, int) {
  if (_controller && _controller->Move()) _controller->Move()->StartPushOff(pushOffAnimation);
  _targetDistance = downDistance;
  if (_targetDistance <= 0.0f && OnLanded.HasHandlers()) OnLanded.Raise();
}

void RoofJumpState::OnStateUpdate(Engine::Animator&, const Engine::AnimatorStateInfo&, int) {
  if (_targetDistance <= 0.0f) return;
  const float step = downSpeed * Engine::Time::Delta();
  // With the defaults and 0.1 s frames, 1.5 goes 1.1, 0.7, 0.3, -0.1: four steps, 1.6 units in
  // all.
  _targetDistance -= step;
  if (_controller && _controller->Move()) _controller->Move()->MoveDown(step);
  if (_targetDistance <= 0.0f && OnLanded.HasHandlers()) OnLanded.Raise();
}

}  // namespace Gameplay::Character::FSM
