#pragma once
// The jump off the roof at the start of a run: one push-off and a short automatic descent of
// `downDistance`, after which the robber hangs until the run sets "StartMove".
//
// Authored (all optional; the defaults suit the shipped robber):
//   { "type": "RoofJumpState", "downSpeed": 4, "downDistance": 1.5,
//     "pushOffAnimation": { ... } | "settings/states/roof-jump-push-off" }
#include <cstddef>  // Event.h uses std::max_align_t
#include <string_view>

#include "engine/core/Event.h"
#include "game/character/fsm/StateMachineState.h"
#include "game/character/movement/PushOffAnimation.h"

namespace Engine::Assets {
class FieldReader;
}

namespace Gameplay::Character {
class CharacterController;
}

namespace Gameplay::Character::FSM {

// Reads the optional push-off field `key` of a state behaviour, given inline or as the path
// of a push-off settings asset; the states of this folder share it.
void ReadStatePushOff(Engine::Assets::FieldReader& fields, std::string_view key, PushOffAnimation& out);

class RoofJumpState : public StateMachineState {
 public:
  // The jump's descent is done and the robber hangs, ready for "StartMove" (raised in the
  // update that takes the last step; at once on entering with no distance to go).
  static Engine::Event<> OnLanded;

  float downSpeed = 4.0f;     // world units per second
  float downDistance = 1.5f;  // world units
  PushOffAnimation pushOffAnimation{0.25f, {0.0f, -1.2f}, Engine::Ease::OutQuad, Engine::Ease::InQuad};

  void ReadFields(Engine::Assets::FieldReader& fields);
  void Initialize(Engine::Animator& machine) override;
  void OnStateEnter(Engine::Animator& animator, const Engine::AnimatorStateInfo& state, int layer) override;
  void OnStateUpdate(Engine::Animator& animator, const Engine::AnimatorStateInfo& state, int layer) override;

  float TargetDistance() const { return _targetDistance; }

 private:
  CharacterController* _controller = nullptr;
  // Distance left; the last step is taken whole, so it ends at or a little below zero.
  float _targetDistance = 0.0f;
};

}  // namespace Gameplay::Character::FSM
