/*
 * Guards and forwards triggers to the logic Animator on the same node. Initialize must succeed
 * first: it stores the Animator and hands it to each state behaviour, and until then Ready logs
 * each request and turns it away.
 */
#include "game/character/fsm/StateMachine.h"

#include <string>

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "game/character/fsm/StateMachineState.h"

namespace Gameplay::Character::FSM {

void StateMachine::Initialize() {
  Engine::Animator* machine = Get<Engine::Animator>();
  // An Animator without a controller is refused as well, since the states and their behaviours
  // come from the controller.
  if (!machine || !machine->Controller()) {
    Engine::Log::Error("StateMachine on \"" + GetNode().Name() +
                       "\": " + (machine ? "its Animator has no controller" : "no Animator on the node") +
                       "; the character's states will not run");
    _stateMachine = nullptr;
    return;
  }
  // Stored before the loop, so a behaviour that sets a trigger from its own Initialize already
  // passes Ready.
  _stateMachine = machine;
  for (StateMachineState* state : machine->GetBehaviours<StateMachineState>()) state->Initialize(*machine);
}

void StateMachine::SetTrigger(std::int32_t triggerHash, bool resetAll) {
  if (!Ready("SetTrigger")) return;
  if (resetAll) _stateMachine->ResetAllTriggers();
  _stateMachine->SetTrigger(triggerHash);
}

void StateMachine::ResetAllTriggers() {
  if (Ready("ResetAllTriggers")) _stateMachine->ResetAllTriggers();
}

void StateMachine::Reset() { SetTrigger(_resetTriggerHash, true); }

bool StateMachine::Ready(const char* operation) const {
  if (_stateMachine) return true;
  Engine::Log::Error("StateMachine on \"" + GetNode().Name() + "\": " + operation +
                     " before a successful Initialize; ignored");
  return false;
}

}  // namespace Gameplay::Character::FSM
