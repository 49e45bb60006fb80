#pragma once
// A crash into a solid obstacle: the run is lost at once (OnLose), the push-off stops where
// it is, the rope lets go and the robber falls as a ragdoll. Leaving the state (the next
// "Reset") takes the ragdoll back.
#include "game/character/fsm/StateMachineState.h"

namespace Gameplay::Character {
class CharacterController;
}

namespace Gameplay::Character::FSM {

class LoseState : public StateMachineState {
 public:
  void Initialize(Engine::Animator& machine) override;
  void OnStateEnter(Engine::Animator& animator, const Engine::AnimatorStateInfo& state, int layer) override;
  void OnStateExit(Engine::Animator& animator, const Engine::AnimatorStateInfo& state, int layer) override;

 private:
  CharacterController* _controller = nullptr;
};

}  // namespace Gameplay::Character::FSM
