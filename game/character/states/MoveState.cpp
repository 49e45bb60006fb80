#include "game/character/states/MoveState.h"

#include <cmath>
#include <memory>

#include "engine/assets/FieldReader.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "game/character/animation/CharacterAnimationController.h"
#include "game/character/controller/CharacterController.h"
#include "game/character/input/InputHandler.h"
#include "game/character/movement/CharacterMoveController.h"
#include "game/foundation/Bounds.h"
#include "game/foundation/Tag.h"
#include "game/obstacles/loot/Bonus.h"
#include "game/obstacles/police/Police.h"

namespace Gameplay::Character {

Engine::Event<Gameplay::Obstacles::Police*> MoveState::OnCaught;
Engine::Event<> MoveState::OnBreak;

namespace {

// The world forward direction: an officer kicked from the facade flies into his room.
constexpr glm::vec3 kKickDirection{0.0f, 0.0f, 1.0f};

}  // namespace

void MoveState::ReadFields(Engine::Assets::FieldReader& fields) {
  if (const nlohmann::json* push = fields.Take("pushOffAnimation")) {
    const Engine::Assets::JsonPath where(fields.Path(), "pushOffAnimation");
    if (push->is_string()) {
      std::shared_ptr<const PushOffAnimation> asset;
      fields.ReadValue(*push, where, asset);
      pushOffAnimation = *asset;
    } else {
      fields.ReadValue(*push, where, pushOffAnimation);
    }
  }
  const auto readSpeed = [&fields](const char* key, float& value) {
    if (fields.Read(key, value) && !(std::isfinite(value) && value >= 0.0f))
      fields.Fail(key, "expected a finite speed of 0 or more (world units per second)");
  };
  readSpeed("downSpeed", downSpeed);
  readSpeed("widthSpeed", widthSpeed);
  if (fields.Read("widthSensitivity", widthSensitivity) && !std::isfinite(widthSensitivity))
    fields.Fail("widthSensitivity", "expected a finite number (world units per screen height)");
  if (fields.Read("widthBounds", widthBounds)) {
    if (!std::isfinite(widthBounds.min) || !std::isfinite(widthBounds.max))
      fields.Fail("widthBounds", "expected finite \"min\" and \"max\" (world x)");
    if (widthBounds.min > widthBounds.max) fields.Fail("widthBounds", "\"min\" must not exceed \"max\"");
  }
}

void MoveState::Initialize(Engine::Animator& machine) {
  StateMachineState::Initialize(machine);
  _controller = GetOnMachineNode<CharacterController>();
}

MoveState::~MoveState() {
  for (; _visits > 0; --_visits) {
    InputHandler::OnDown.Unsubscribe(this, &MoveState::StartMove);
    InputHandler::OnDrag.Unsubscribe(this, &MoveState::Move);
    InputHandler::OnUp.Unsubscribe(this, &MoveState::StopMove);
  }
}

void MoveState::OnStateEnter(Engine::Animator&, const Engine::AnimatorStateInfo&, int) {
  _targetWidthPosition = _controller ? _controller->Position().x : 0.0f;
  _isActive = Engine::Input::PointerHeld();
  _leaving = false;
  // A re-entry of this state runs its enter before the old visit's exit: every visit
  // subscribes, and each exit removes one visit's subscriptions (the most recent matching).
  ++_visits;
  if (_controller) {
    _controller->CollisionEnter.Subscribe(this, &MoveState::CollisionHandler);
    _controller->TriggerEnter.Subscribe(this, &MoveState::TriggerHandler);
    _controller->TriggerStay.Subscribe(this, &MoveState::TriggerHandler);
    ++_triggerVisits;
  }
  InputHandler::OnDown.Subscribe(this, &MoveState::StartMove);
  InputHandler::OnDrag.Subscribe(this, &MoveState::Move);
  InputHandler::OnUp.Subscribe(this, &MoveState::StopMove);
}

void MoveState::OnStateExit(Engine::Animator&, const Engine::AnimatorStateInfo&, int) {
  if (_visits == 0) return;
  --_visits;
  if (_controller) {
    _controller->CollisionEnter.Unsubscribe(this, &MoveState::CollisionHandler);
    // A capture already removed the trigger handlers of every visit.
    if (_triggerVisits > _visits) {
      --_triggerVisits;
      _controller->TriggerEnter.Unsubscribe(this, &MoveState::TriggerHandler);
      _controller->TriggerStay.Unsubscribe(this, &MoveState::TriggerHandler);
    }
  }
  InputHandler::OnDown.Unsubscribe(this, &MoveState::StartMove);
  InputHandler::OnDrag.Unsubscribe(this, &MoveState::Move);
  InputHandler::OnUp.Unsubscribe(this, &MoveState::StopMove);
}

void MoveState::OnStateUpdate(Engine::Animator&, const Engine::AnimatorStateInfo&, int) {
  if (!_isActive || !_controller) return;
  CharacterMoveController* move = _controller->Move();
  if (!move || !move->PushOffOver()) return;
  move->StartPushOff(pushOffAnimation);
  if (auto* animation = _controller->Animation())
    animation->SetTrigger(Gameplay::Animations::CharacterAnimationController::PushOff);
}

void MoveState::StartMove() {
  _isActive = true;
  if (_controller) _targetWidthPosition = _controller->Position().x;
}

void MoveState::StopMove() { _isActive = false; }

void MoveState::Move(InputResult result) {
  CharacterMoveController* move = _controller ? _controller->Move() : nullptr;
  // Once this visit is decided (caught, broken, kicked, ...) the next state owns the body,
  // even in the frame before the machine has left this one.
  if (!move || _leaving) return;
  move->MoveDown(downSpeed * Engine::Time::Delta());
  _targetWidthPosition += result.LastNormalizedDifference.x * widthSensitivity;
  _targetWidthPosition = Extensions::Bounds::Clamp(widthBounds, _targetWidthPosition);
  move->MoveWidth(_targetWidthPosition, widthSpeed);
  if (move->ReachedBottom()) Leave(kFinish);
}

void MoveState::CollisionHandler(const Engine::Collision& collision) {
  if (_leaving || !collision.CompareTag(Constants::Tag::Obstacle)) return;
  OnBreak.Raise();
  Leave(kLose);
}

void MoveState::TriggerHandler(Engine::Collider& other) {
  const Engine::Node& node = other.GetNode();
  // The finish is never dropped: touched in the step of a kick or a pick, its trigger waits
  // in the machine and the boost or the pick hands over to the victory.
  if (node.CompareTag(Constants::Tag::Finish)) {
    if (Engine::Animator* machine = Machine(); machine && !machine->IsTriggerSet(kFinish)) {
      _leaving = true;
      machine->SetTrigger(kFinish);
    }
    return;
  }
  if (_leaving) return;
  if (node.CompareTag(Constants::Tag::Obstacle)) {
    // One capture is reported once, however long the overlap lasts.
    UnsubscribeTriggers();
    Leave(kCaught);
    OnCaught.Raise(other.GetInParent<Gameplay::Obstacles::Police>());
  } else if (node.CompareTag(Constants::Tag::Booster)) {
    TryBoost(other.GetInParent<Gameplay::Obstacles::Police>());
  } else if (node.CompareTag(Constants::Tag::Bonus)) {
    PickBonus(other.GetInParent<Gameplay::Obstacles::Bonus>());
  }
}

void MoveState::TryBoost(Gameplay::Obstacles::Police* police) {
  if (!police || !police->IsActive()) return;
  police->PushBack(kKickDirection);
  Leave(kBoost);
}

void MoveState::PickBonus(Gameplay::Obstacles::Bonus* bonus) {
  if (!_controller) return;
  _controller->bonus = bonus;
  Leave(kPickBonus);
}

void MoveState::Leave(std::int32_t trigger) {
  // Only the first outcome of a visit counts: a second trigger set in the same physics step
  // (a kick and a capture, a break and a pick) would stay pending and fire from a later state.
  // The finish alone is kept (TriggerHandler): firing from the next state is what it needs.
  _leaving = true;
  if (Engine::Animator* machine = Machine()) machine->SetTrigger(trigger);
}

void MoveState::UnsubscribeTriggers() {
  if (!_controller) return;
  for (; _triggerVisits > 0; --_triggerVisits) {
    _controller->TriggerEnter.Unsubscribe(this, &MoveState::TriggerHandler);
    _controller->TriggerStay.Unsubscribe(this, &MoveState::TriggerHandler);
  }
}

}  // namespace Gameplay::Character
