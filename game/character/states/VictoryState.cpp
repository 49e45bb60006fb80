/*
 * Holds back the win until the move controller reports its push-off over. Entry tests this at once
 * and each update tests it again, so the win comes on the first frame that allows it. The
 * completed flag, cleared on entry, stops later updates from repeating it.
 */
#include "game/character/states/VictoryState.h"

#include "engine/assets/FieldReader.h"
#include "game/character/controller/CharacterController.h"
#include "game/character/movement/CharacterMoveController.h"
#include "game/character/states/RoofJumpState.h"

namespace Gameplay::Character::FSM {

void VictoryState::ReadFields(Engine::Assets::FieldReader& fields) {
  ReadStatePushOff(fields, "pushOffAnimation", pushOffAnimation);
}

void VictoryState::Initialize(Engine::Animator& machine) {
  StateMachineState::Initialize(machine);
  _controller = GetOnMachineNode<CharacterController>();
}

void VictoryState::OnStateEnter(Engine::Animator&, const Engine::AnimatorStateInfo&, int) {
  _completed = false;
  if (_controller && _controller->Move() && _controller->Move()->PushOffOver()) Complete();
}

void VictoryState::OnStateUpdate(Engine::Animator&, const Engine::AnimatorStateInfo&, int) {
  if (!_completed && _controller && _controller->Move() && _controller->Move()->PushOffOver()) Complete();
}

// Both callers have already checked `_controller` and its Move(), so neither is checked here; a
// new caller must do the same.
void VictoryState::Complete() {
  _completed = true;
  _controller->Move()->StartPushOff(pushOffAnimation);
  _controller->Finish();
}

}  // namespace Gameplay::Character::FSM
