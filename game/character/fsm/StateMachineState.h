#pragma once
// Base of the robber's state behaviours: the game logic of one state of the logic animation
// state machine (roof jump, move, boost, pick, caught, lose, victory). A behaviour changes
// state only by setting triggers on its machine; the authored transitions consume them.
//
// The animator makes one instance per character from the authored one, so the machine and
// any collaborator a subclass looks up in Initialize belong to that character alone.
#include "engine/animation/Animator.h"
#include "engine/animation/StateMachineBehaviour.h"
#include "engine/core/Node.h"

namespace Gameplay::Character::FSM {

class StateMachineState : public Engine::StateMachineBehaviour {
 public:
  // The logic animation state machine this behaviour belongs to; null until Initialize.
  Engine::Animator* Machine() const { return _machine; }
  void SetMachine(Engine::Animator* machine) { _machine = machine; }

  // Called once by StateMachine::Initialize, before any state callback, for every behaviour
  // of the machine (also those of states never entered). Overrides store the machine through
  // this base version, then look up their collaborators on the machine's node, e.g.
  //   _controller = GetOnMachineNode<CharacterController>();
  virtual void Initialize(Engine::Animator& machine) { _machine = &machine; }

 protected:
  // The first T on the machine's node (the character's root); null before Initialize or
  // when the node has none.
  template <typename T>
  T* GetOnMachineNode() const {
    return _machine ? _machine->GetNode().Get<T>() : nullptr;
  }

 private:
  Engine::Animator* _machine = nullptr;  // owns this behaviour, so it outlives it
};

}  // namespace Gameplay::Character::FSM
