#pragma once
// Holds the robber while the run plays the capture; once he has been let fall, his first
// solid contact with a booster, an obstacle or the ground turns him into a ragdoll. Leaving
// the state (the next "Reset") takes the ragdoll back and restores the limbs' pose.
#include "game/character/fsm/StateMachineState.h"

namespace Engine {
struct Collision;
}
namespace Gameplay::Character {
class CharacterController;
}

namespace Gameplay::Character::FSM {

class CaughtState : public StateMachineState {
 public:
  void Initialize(Engine::Animator& machine) override;
  void OnStateEnter(Engine::Animator& animator, const Engine::AnimatorStateInfo& state, int layer) override;
  void OnStateExit(Engine::Animator& animator, const Engine::AnimatorStateInfo& state, int layer) override;

  // The handler of the controller's CollisionEnter while caught.
  void ActivateRagdoll(const Engine::Collision& collision);

 private:
  CharacterController* _controller = nullptr;
};

}  // namespace Gameplay::Character::FSM
