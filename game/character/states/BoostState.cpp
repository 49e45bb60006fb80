#include "game/character/states/BoostState.h"

#include "engine/animation/Animator.h"
#include "engine/assets/FieldReader.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/services/Haptics.h"
#include "game/character/animation/CharacterAnimationController.h"
#include "game/character/controller/CharacterController.h"
#include "game/character/movement/CharacterMoveController.h"
#include "game/character/states/RoofJumpState.h"
#include "game/foundation/Tag.h"
#include "game/obstacles/police/Police.h"
#include "game/presentation/AudioController.h"

namespace Gameplay::Character::FSM {

void BoostState::ReadFields(Engine::Assets::FieldReader& fields) {
  fields.Read("downSpeed", downSpeed);
  fields.Read("downDistance", downDistance);
  ReadStatePushOff(fields, "pushOffAnimation", pushOffAnimation);
  // A boost that never counts down would never be left through "Distance".
  if (!(downSpeed > 0.0f)) fields.Fail("downSpeed", "must be above 0");
  if (!(downDistance >= 0.0f)) fields.Fail("downDistance", "must be 0 or more");
}

void BoostState::Initialize(Engine::Animator& machine) {
  StateMachineState::Initialize(machine);
  _controller = GetOnMachineNode<CharacterController>();
}

void BoostState::OnStateEnter(Engine::Animator&, const Engine::AnimatorStateInfo&, int) {
  if (_controller) {
    _controller->TriggerEnter.Subscribe(this, &BoostState::TriggerHandler);
    if (_controller->Move()) _controller->Move()->StartPushOff(pushOffAnimation);
    if (_controller->Animation())
      _controller->Animation()->SetTrigger(Animations::CharacterAnimationController::Fever);
  }
  _targetDistance = downDistance;
  if (Machine()) Machine()->SetFloat(_distanceHash, downDistance);
  if (auto* audio = Controllers::AudioController::Instance())
    audio->TapticNotification(Engine::Services::NotificationType::Success);
}

void BoostState::OnStateUpdate(Engine::Animator&, const Engine::AnimatorStateInfo&, int) {
  const float step = downSpeed * Engine::Time::Delta();
  _targetDistance -= step;
  CharacterMoveController* move = _controller ? _controller->Move() : nullptr;
  if (move) move->MoveDown(step);
  if (Machine()) {
    Machine()->SetFloat(_distanceHash, _targetDistance);
    // The bottom of the building ends a boost in the victory, finish volume touched or not.
    if (move && move->ReachedBottom()) Machine()->SetTrigger(FinishHash);
  }
}

void BoostState::OnStateExit(Engine::Animator&, const Engine::AnimatorStateInfo&, int) {
  // A boost that restarts itself subscribes again on enter before this exit runs; the most
  // recent matching subscription goes, so exactly one stays.
  if (_controller) _controller->TriggerEnter.Unsubscribe(this, &BoostState::TriggerHandler);
}

void BoostState::TriggerHandler(Engine::Collider& other) {
  // "Finish" first: the bottom of the building wins over a last officer beside it.
  Engine::Node& node = other.GetNode();
  if (node.CompareTag(Constants::Tag::Finish)) {
    if (Machine()) Machine()->SetTrigger(FinishHash);
  } else if (node.CompareTag(Constants::Tag::Booster)) {
    TryBoost(node.GetInParent<Obstacles::Police>());
  }
}

void BoostState::TryBoost(Obstacles::Police* police) {
  if (!police || !police->IsActive()) return;
  police->PushBack(glm::vec3(0.0f, 0.0f, 1.0f));
  if (Machine()) Machine()->SetTrigger(BoostHash);
}

}  // namespace Gameplay::Character::FSM
