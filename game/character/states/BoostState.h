#pragma once
// The reward for kicking an active officer: the robber pushes off and drops at `downSpeed`
// without steering, for `downDistance`, kicking every further active officer whose booster
// volume he enters (each kick restarts the boost) and passing obstacles and loot untouched.
// The logic machine leaves the state on its float "Distance" (counted down here, below zero
// once the boost is spent) or on "Finish", which a finish volume or reaching the bottom of
// the building's height range sets; the state sets no other trigger to leave.
//
// Authored (all optional):
//   { "type": "BoostState", "downSpeed": 14, "downDistance": 10,
//     "pushOffAnimation": { ... } | "settings/states/boost-push-off" }
#include <cstdint>

#include "engine/core/Hash.h"
#include "game/character/fsm/StateMachineState.h"
#include "game/character/movement/PushOffAnimation.h"

namespace Engine {
class Collider;
}
namespace Engine::Assets {
class FieldReader;
}
namespace Gameplay::Obstacles {
class Police;
}
namespace Gameplay::Character {
class CharacterController;
}

namespace Gameplay::Character::FSM {

class BoostState : public StateMachineState {
 public:
  float downSpeed = 14.0f;     // world units per second
  float downDistance = 10.0f;  // world units
  PushOffAnimation pushOffAnimation{0.2f, {0.0f, -1.6f}, Engine::Ease::OutQuad, Engine::Ease::InQuad};

  void ReadFields(Engine::Assets::FieldReader& fields);
  void Initialize(Engine::Animator& machine) override;
  void OnStateEnter(Engine::Animator& animator, const Engine::AnimatorStateInfo& state, int layer) override;
  void OnStateUpdate(Engine::Animator& animator, const Engine::AnimatorStateInfo& state, int layer) override;
  void OnStateExit(Engine::Animator& animator, const Engine::AnimatorStateInfo& state, int layer) override;

  // The handler of the controller's TriggerEnter while the boost runs.
  void TriggerHandler(Engine::Collider& other);
  // Kicks an officer who is still out and restarts the boost; nothing otherwise.
  void TryBoost(Obstacles::Police* police);

  float TargetDistance() const { return _targetDistance; }

  static constexpr std::int32_t FinishHash = Engine::StringToHash("Finish");
  static constexpr std::int32_t BoostHash = Engine::StringToHash("Boost");

 private:
  CharacterController* _controller = nullptr;
  float _targetDistance = 0.0f;  // distance left; below zero when the state is not left
  std::int32_t _distanceHash = Engine::StringToHash("Distance");
};

}  // namespace Gameplay::Character::FSM
