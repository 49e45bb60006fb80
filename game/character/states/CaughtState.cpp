/*
 * Gives an error haptic on entry and then waits for the controller's collision events. A contact
 * with one of three tags activates the ragdoll, and the exit drops the subscription and
 * deactivates the ragdoll again.
 */
#include "game/character/states/CaughtState.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/services/Haptics.h"
#include "game/character/controller/CharacterController.h"
#include "game/foundation/Tag.h"
#include "game/presentation/AudioController.h"
#include "game/ragdoll/RagdollController.h"

namespace Gameplay::Character::FSM {

void CaughtState::Initialize(Engine::Animator& machine) {
  StateMachineState::Initialize(machine);
  _controller = GetOnMachineNode<CharacterController>();
}

void CaughtState::OnStateEnter(Engine::Animator&, const Engine::AnimatorStateInfo&, int) {
  if (auto* audio = Controllers::AudioController::Instance())
    audio->TapticNotification(Engine::Services::NotificationType::Error);
  // Stays subscribed until the exit, so later contacts call the handler again.
  if (_controller) _controller->CollisionEnter.Subscribe(this, &CaughtState::ActivateRagdoll);
}

void CaughtState::OnStateExit(Engine::Animator&, const Engine::AnimatorStateInfo&, int) {
  if (!_controller) return;
  // Unsubscribed before the ragdoll is taken back, so no further contact can activate it through
  // this state.
  _controller->CollisionEnter.Unsubscribe(this, &CaughtState::ActivateRagdoll);
  if (_controller->Ragdoll()) _controller->Ragdoll()->Deactivate();
}

void CaughtState::ActivateRagdoll(const Engine::Collision& collision) {
  // A contact without a collider has no node whose tag could be tested.
  if (!_controller || !_controller->Ragdoll() || !collision.collider) return;
  const Engine::Node& other = collision.collider->GetNode();
  // Contacts with other tags leave him as he is.
  if (other.CompareTag(Constants::Tag::Booster) || other.CompareTag(Constants::Tag::Obstacle) ||
      other.CompareTag(Constants::Tag::Ground))
    _controller->Ragdoll()->Activate();  // a second time does nothing
}

}  // namespace Gameplay::Character::FSM
