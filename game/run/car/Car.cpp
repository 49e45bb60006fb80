/*
 * Plays the escape on the node's animator and passes the clip's event on to OnLeft. Awake, Launch
 * and Reset all go through Bind, which looks the animator up and hooks Left to it; OnDestroy takes
 * that hook off again.
 */
#include "game/run/car/Car.h"

#include "engine/animation/Animator.h"
#include "engine/assets/FieldReader.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "game/character/animation/CharacterAnimationController.h"

namespace Gameplay {

void Car::ReadFields(Engine::Assets::FieldReader& fields) { fields.Require("dialoguePoint", _dialoguePoint); }

void Car::Awake() {
  if (!Bind())
    Engine::Log::Error("Car on \"" + GetNode().Name() +
                       "\": no Animator on its node; the car will not escape and the level will not end");
}

// Also on first use: a car built in code may get its Animator after the Car woke.
Engine::Animator* Car::Bind() {
  if (Engine::Animator* bound = _animator.Get()) return bound;
  Engine::Animator* animator = Get<Engine::Animator>();
  if (!animator) return nullptr;
  _animator = Engine::Weak<Engine::Animator>(animator);
  // Reached only while no live animator is held, so repeated calls add no second handler. `this`
  // is the key OnDestroy removes it by.
  animator->AddEventHandler("Left", this, &Car::Left);
  return animator;
}

void Car::OnDestroy() {
  // Reads the handle directly, since Bind could hook a new animator during teardown.
  if (Engine::Animator* animator = _animator.Get()) animator->RemoveEventHandlers(this);
}

void Car::Launch() {
  Engine::Animator* animator = Bind();
  if (!animator) return;
  animator->ResetTrigger(Gameplay::Animations::CharacterAnimationController::ResetHash);
  animator->Play(EscapeHash, 0, 0.0f);
}

void Car::Reset() {
  if (Engine::Animator* animator = Bind())
    animator->SetTrigger(Gameplay::Animations::CharacterAnimationController::ResetHash);
}

void Car::Left() {
  if (OnLeft.HasHandlers()) OnLeft.Raise();
}

}  // namespace Gameplay
