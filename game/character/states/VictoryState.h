#pragma once
// The bottom of the building: waits for a push-off in progress to end, then starts one last
// push-off and announces the win (CharacterController::Finish, OnWin), exactly once per visit.
//
// Authored (optional): { "type": "VictoryState", "pushOffAnimation": { ... } | "settings/..." }
#include "game/character/fsm/StateMachineState.h"
#include "game/character/movement/PushOffAnimation.h"

namespace Engine::Assets {
class FieldReader;
}
namespace Gameplay::Character {
class CharacterController;
}

namespace Gameplay::Character::FSM {

class VictoryState : public StateMachineState {
 public:
  PushOffAnimation pushOffAnimation{0.3f, {0.0f, -1.0f}, Engine::Ease::OutQuad, Engine::Ease::InQuad};

  void ReadFields(Engine::Assets::FieldReader& fields);
  void Initialize(Engine::Animator& machine) override;
  void OnStateEnter(Engine::Animator& animator, const Engine::AnimatorStateInfo& state, int layer) override;
  void OnStateUpdate(Engine::Animator& animator, const Engine::AnimatorStateInfo& state, int layer) override;

  bool Completed() const { return _completed; }

 private:
  void Complete();

  CharacterController* _controller = nullptr;
  bool _completed = false;  // the win has been announced in this visit
};

}  // namespace Gameplay::Character::FSM
