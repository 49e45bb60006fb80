#include "game/character/states/LoseState.h"

#include "engine/services/Haptics.h"
#include "engine/tween/Sequence.h"
#include "game/character/controller/CharacterController.h"
#include "game/character/movement/CharacterMoveController.h"
#include "game/presentation/AudioController.h"
#include "game/ragdoll/RagdollController.h"
#include "game/run/rope/RopeController.h"

namespace Gameplay::Character::FSM {

void LoseState::Initialize(Engine::Animator& machine) {
  StateMachineState::Initialize(machine);
  _controller = GetOnMachineNode<CharacterController>();
}

void LoseState::OnStateEnter(Engine::Animator&, const Engine::AnimatorStateInfo&, int) {
  if (_controller) {
    _controller->Lose();  // OnLose goes out before the body turns into a ragdoll
    if (CharacterMoveController* move = _controller->Move()) {
      Engine::Sequence pushOff = move->PushOffSequence();
      pushOff.Kill(false);  // harmless on a push-off that already ended
    }
    // Lose detached the rope already; detaching again is harmless and keeps the rope off
    // even for a controller whose Lose skipped it.
    if (_controller->RopeController()) _controller->RopeController()->Detach();
    if (_controller->Ragdoll()) _controller->Ragdoll()->Activate();
  }
  if (auto* audio = Controllers::AudioController::Instance())
    audio->TapticNotification(Engine::Services::NotificationType::Error);
}

void LoseState::OnStateExit(Engine::Animator&, const Engine::AnimatorStateInfo&, int) {
  if (_controller && _controller->Ragdoll()) _controller->Ragdoll()->Deactivate();
}

}  // namespace Gameplay::Character::FSM
