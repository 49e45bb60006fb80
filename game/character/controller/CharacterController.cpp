/*
 * Turns commands from the run into work on the character's parts: triggers for the two animation
 * machines, body and parent changes, and rope release. Initialize finds the parts once, and later
 * operations test each pointer, so an incomplete character still does what it can. Outcomes and
 * descent progress leave through static events shared by all instances, whereas contacts leave
 * through events of this instance. Reset prepares each level, StartGame and EndGame bracket a run,
 * and Lose or JumpToCar leaves changes that the next Reset undoes.
 */
#include "game/character/controller/CharacterController.h"

#include <string>

#include "engine/assets/FieldReader.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/di/Container.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "game/character/animation/CharacterAnimationController.h"
#include "game/character/controller/CharacterFootsFollower.h"
#include "game/character/fsm/StateMachine.h"
#include "game/character/movement/CharacterMoveController.h"
#include "game/flow/StartAction.h"
#include "game/obstacles/loot/Bonus.h"
#include "game/presentation/PoolEffect.h"
#include "game/ragdoll/RagdollController.h"
#include "game/run/rope/RopeController.h"

namespace Gameplay::Character {

Engine::Event<> CharacterController::OnLose;
Engine::Event<> CharacterController::OnWin;
Engine::Event<float, float> CharacterController::OnMoveDown;

void CharacterController::ReadFields(Engine::Assets::FieldReader& fields) {
  fields.Require("dialoguePoint", _dialoguePoint);
  fields.Require("follower", _follower);
  fields.Read("moneyEffect", _moneyEffect);
}

// A container without a rope (a gallery, a tool) keeps whatever rope was set by hand;
// Initialize reports a character left without one.
void CharacterController::Inject(Engine::Di::Container& container) {
  if (auto* rope = container.TryResolve<Controllers::RopeController>()) _ropeController = rope;
}

// The start action's event is static and outlives this component, so a subscription left behind
// would call a destroyed object.
void CharacterController::OnDestroy() {
  if (_initialized)
    Gameplay::Animations::StartAction::OnComplete.Unsubscribe(this, &CharacterController::StartGame);
}

void CharacterController::Initialize() {
  if (_initialized) {
    Engine::Log::Warning("CharacterController on \"" + GetNode().Name() +
                         "\": Initialize called again; ignored");
    return;
  }
  // Set before the lookups, so a character with missing parts also counts as initialized and is
  // not searched again.
  _initialized = true;
  Engine::Node& root = GetNode();
  // Only logs; setup carries on with the remaining parts.
  auto missing = [&root](const char* what) {
    Engine::Log::Error("CharacterController on \"" + root.Name() + "\": no " + what +
                       " in the character; what needs it will do nothing");
  };

  Gameplay::Animations::StartAction::OnComplete.Subscribe(this, &CharacterController::StartGame);

  _move = Get<CharacterMoveController>();
  if (_move) {
    _move->Initialize();
    _move->OnMoveDown.Subscribe(this, &CharacterController::RelayMoveDown);
    // The effect is bound here, so one given through SetMoneyEffect after Initialize is not
    // subscribed.
    if (_moneyEffect) _move->OnPushOver.Subscribe(_moneyEffect, &Pool::PoolEffect::Show);
  } else {
    missing("CharacterMoveController on the root");
  }

  _ragdoll = Get<Packages::Ragdoll::Scripts::RagdollController>();
  if (!_ragdoll) missing("RagdollController on the root");
  _animation = GetInChildren<Gameplay::Animations::CharacterAnimationController>();
  if (!_animation) missing("CharacterAnimationController on the model");
  // Comes after the movement, ragdoll and animation pointers are filled, because the state
  // behaviours look up their collaborators during this call and may reach those parts through this
  // controller.
  _stateMachine = Get<FSM::StateMachine>();
  if (_stateMachine)
    _stateMachine->Initialize();
  else
    missing("StateMachine on the root");
  _rigidbody = Get<Engine::Rigidbody>();
  if (!_rigidbody) missing("Rigidbody on the root");
  // Taken before any ride in the car can change the parent. For a scene root the handle is empty,
  // and Reset then passes null as the parent.
  _container = Engine::Weak<Engine::Node>(root.Parent());
  if (!_ropeController)
    Engine::Log::Warning("CharacterController on \"" + root.Name() +
                         "\": no RopeController; losing and finishing will not let go of a rope");
}

void CharacterController::Reset(const Others::Vector3Bounds& buildingHeightBounds) {
  if (_rigidbody) _rigidbody->SetKinematic(true);
  // The old parent is restored before the movement reset places the character; re-parenting
  // afterwards with the world pose kept could change the local rotation just set.
  GetNode().SetParent(_container.Get(), true);
  if (_ragdoll) _ragdoll->Deactivate();
  if (_move) _move->Reset(buildingHeightBounds);
  if (_animation) _animation->Reset();
  if (_stateMachine) _stateMachine->Reset();
  if (_follower) _follower->Activate();
}

// Touches the model machine only. The logic machine follows later, when the start clip's RoofJump
// event sets "Jump" on it.
void CharacterController::StartTransition() {
  if (_animation) _animation->SetTrigger(Gameplay::Animations::CharacterAnimationController::StartHash);
}

void CharacterController::StartMove() {
  if (_stateMachine) _stateMachine->SetTrigger(FSM::StateMachine::StartMove, false);
}

// Runs when the start action completes. With the relay from Initialize already in place, one
// descent report now raises OnMoveDown twice. The count goes up only when a relay was really
// added, so EndGame can match it.
void CharacterController::StartGame() {
  if (!_move) return;
  _move->OnMoveDown.Subscribe(this, &CharacterController::RelayMoveDown);
  ++_runRelays;
}

void CharacterController::EndGame() {
  // With a count of 0 only the relay from Initialize is left, so an EndGame without a StartGame,
  // or a second one in a row, must not unsubscribe.
  if (!_move || _runRelays == 0) return;
  _move->OnMoveDown.Unsubscribe(this, &CharacterController::RelayMoveDown);
  --_runRelays;
}

void CharacterController::RelayMoveDown(float y, float percent) {
  if (OnMoveDown.HasHandlers()) OnMoveDown.Raise(y, percent);
}

void CharacterController::Lose() {
  // Switched off before the body starts to fall, so the marker does not follow him down.
  if (_follower) _follower->Deactivate();
  if (_ropeController) _ropeController->Detach();
  if (_rigidbody) _rigidbody->SetKinematic(false);
  // Raised last, so listeners find the rope detached and the body already under physics.
  if (OnLose.HasHandlers()) OnLose.Raise();
}

void CharacterController::Finish() {
  if (OnWin.HasHandlers()) OnWin.Raise();
}

void CharacterController::PickBonus() {
  Gameplay::Obstacles::Bonus* picked = bonus.Get();
  // Empty when no loot was set, when it was already picked, or when the loot has been destroyed
  // since.
  if (!picked) return;
  picked->Hide();
  bonus.Reset();
}

Engine::Routine CharacterController::JumpToCar(Engine::Node& car) {
  return JumpToCarWaiter(Engine::Weak<CharacterController>(this), Engine::Weak<Engine::Node>(&car));
}

// Static, holding weak handles: the sequence runs on the run's runner and must end quietly
// if the character or the car goes away meanwhile.
Engine::Routine CharacterController::JumpToCarWaiter(Engine::Weak<CharacterController> self,
                                                     Engine::Weak<Engine::Node> car) {
  if (!self) co_return;
  if (self->_follower) self->_follower->Deactivate();
  // Runs the model's sequence inside this one and resumes when it ends. Without an animation
  // controller there is no wait and the character is parented at once.
  if (self->_animation) co_await self->_animation->JumpToCar();
  // Both objects may have gone during the jump, so both handles are tested before the parenting.
  if (!self || !car) co_return;
  self->GetNode().SetParent(car.Get(), true);
}

// This and the two trigger callbacks below pass engine contacts to whichever state is subscribed;
// a contact that arrives while nobody listens is dropped, not kept for later.
void CharacterController::OnCollisionEnter(const Engine::Collision& collision) {
  if (CollisionEnter.HasHandlers()) CollisionEnter.Raise(collision);
}

void CharacterController::OnTriggerEnter(Engine::Collider& other) {
  if (TriggerEnter.HasHandlers()) TriggerEnter.Raise(other);
}

void CharacterController::OnTriggerStay(Engine::Collider& other) {
  if (TriggerStay.HasHandlers()) TriggerStay.Raise(other);
}

glm::vec3 CharacterController::Position() const { return GetNode().Position(); }

}  // namespace Gameplay::Character
