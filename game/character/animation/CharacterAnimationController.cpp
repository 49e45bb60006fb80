/*
 * Passes triggers to the model's animator, times waits against the states they lead to, and turns
 * clip events back into triggers. Awake settles which animator to use and registers the handlers
 * that OnDestroy takes off again. A timed sequence sets its trigger, waits in TakenWaiter until it
 * is consumed or the frame limit runs out, and only then reads the length of the state being
 * entered. Without an animator, setting a trigger does nothing and lengths read as zero, so such a
 * sequence ends after one frame.
 */
#include "game/character/animation/CharacterAnimationController.h"

#include <string>

#include "engine/animation/Animator.h"
#include "engine/assets/FieldReader.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "game/character/fsm/StateMachine.h"

namespace Gameplay::Animations {

void CharacterAnimationController::ReadFields(Engine::Assets::FieldReader& fields) {
  fields.Require("animator", animator);
}

void CharacterAnimationController::Awake() {
  if (!animator) animator = Get<Engine::Animator>();
  _stateMachine = GetInParent<Gameplay::Character::FSM::StateMachine>();
  if (!animator) {
    Engine::Log::Error("CharacterAnimationController on \"" + GetNode().Name() +
                       "\": no animator; the model will not animate");
    return;
  }
  // `animator` is public and may point elsewhere by OnDestroy, so the one that received the
  // handlers is remembered; the weak handle covers its being destroyed first.
  _handlersOn = Engine::Weak<Engine::Animator>(animator);
  animator->AddEventHandler("RoofJump", this, &CharacterAnimationController::RoofJump);
  animator->AddEventHandler("FallDown", this, &CharacterAnimationController::FallDown);
  animator->AddEventHandler("Victory", this, &CharacterAnimationController::Victory);
  animator->AddEventHandler("ItemPicked", this, &CharacterAnimationController::ItemPicked);
  animator->AddEventHandler("PushOffStarted", this, &CharacterAnimationController::PushOffStarted);
}

void CharacterAnimationController::OnDestroy() {
  if (Engine::Animator* bound = _handlersOn.Get()) bound->RemoveEventHandlers(this);
}

float CharacterAnimationController::CurrentStateLength() const {
  return animator ? animator->GetCurrentStateInfo(0).length : 0.0f;
}

float CharacterAnimationController::EnteringStateLength() const {
  if (!animator) return 0.0f;
  // While a 1.0 s state fades into a 0.6 s one this gives 0.6, where CurrentStateLength still
  // gives 1.0.
  return (animator->IsInTransition(0) ? animator->GetNextStateInfo(0) : animator->GetCurrentStateInfo(0))
      .length;
}

void CharacterAnimationController::SetTrigger(std::int32_t hash) {
  if (animator) animator->SetTrigger(hash);
}

void CharacterAnimationController::SetTrigger(std::int32_t triggerHash, bool resetAll) {
  // Clearing must come first, or it would drop the trigger being set.
  if (resetAll) ResetAllTriggers();
  SetTrigger(triggerHash);
}

void CharacterAnimationController::ResetAllTriggers() {
  if (animator) animator->ResetAllTriggers();
}

Engine::Routine CharacterAnimationController::SetTriggerWaiter(std::int32_t triggerHash, bool resetAll) {
  return Waiter(Engine::Weak<CharacterAnimationController>(this), triggerHash, resetAll);
}

Engine::Routine CharacterAnimationController::JumpToCar() {
  return Waiter(Engine::Weak<CharacterAnimationController>(this), ToCar, true);
}

// A static coroutine holding a weak handle rather than `this`: the sequence runs on someone
// else's runner and must end quietly, not touch freed memory, if the model goes away.
Engine::Routine CharacterAnimationController::Waiter(Engine::Weak<CharacterAnimationController> self,
                                                     std::int32_t triggerHash, bool resetAll) {
  if (!self) co_return;
  self->SetTrigger(triggerHash, resetAll);
  co_await TakenWaiter(self, triggerHash);
  // The model may have gone during the wait, so the handle is tested again before use.
  if (!self) co_return;
  // Any wait resumes on a later frame, even of zero seconds; a state of no length costs none.
  const float length = self->EnteringStateLength();
  if (length > 0.0f) co_await Engine::Seconds{length};
}

Engine::Routine CharacterAnimationController::TakenWaiter(std::int32_t triggerHash) {
  return TakenWaiter(Engine::Weak<CharacterAnimationController>(this), triggerHash);
}

Engine::Routine CharacterAnimationController::TakenWaiter(Engine::Weak<CharacterAnimationController> self,
                                                          std::int32_t triggerHash) {
  for (int frame = 0; frame < kTakeFrames; ++frame) {
    co_await Engine::NextFrame{};
    // Tested after the frame wait, because the animator needs a chance to consume the trigger: one
    // taken during the third frame ends the loop on its third pass, one never taken after
    // kTakeFrames.
    if (!self || !self->animator || !self->animator->IsTriggerSet(triggerHash)) co_return;
  }
}

void CharacterAnimationController::Reset() { SetTrigger(ResetHash, true); }

void CharacterAnimationController::RoofJump() {
  if (_stateMachine) {
    // Passing false keeps triggers already pending on the logic machine, such as a StartMove not
    // yet consumed.
    _stateMachine->SetTrigger(Gameplay::Character::FSM::StateMachine::Jump, false);
    return;
  }
  Engine::Log::Error("CharacterAnimationController on \"" + GetNode().Name() +
                     "\": RoofJump without a StateMachine above the model; the robber stays on the roof");
}

void CharacterAnimationController::FallDown() { SetTrigger(_caughtHash); }

void CharacterAnimationController::Victory() { SetTrigger(_victoryHash); }

}  // namespace Gameplay::Animations
