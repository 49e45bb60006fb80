#pragma once
// The robber's behaviour as a state machine whose states are those of the logic animation
// state machine on the same node (authored in "animators/robber/logic"). This component owns
// the trigger identifiers, hands the machine to every state behaviour once, and clears and
// sets triggers. A trigger stays set until a transition consumes it, so only the reset,
// which clears everything first, drops triggers left over from the previous run.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Hash.h"

namespace Engine {
class Animator;
}

namespace Gameplay::Character::FSM {

class StateMachine : public Engine::Component {
 public:
  // Trigger identifiers of the logic machine; every class sets these triggers through them.
  static constexpr std::int32_t Finish = Engine::StringToHash("Finish");
  static constexpr std::int32_t Lose = Engine::StringToHash("Lose");
  static constexpr std::int32_t Caught = Engine::StringToHash("Caught");
  static constexpr std::int32_t Boost = Engine::StringToHash("Boost");
  static constexpr std::int32_t PickBonus = Engine::StringToHash("PickBonus");
  static constexpr std::int32_t Jump = Engine::StringToHash("Jump");
  static constexpr std::int32_t StartMove = Engine::StringToHash("StartMove");
  // The float the boost counts down; its authored condition leaves the boost.
  static constexpr std::int32_t Distance = Engine::StringToHash("Distance");

  // Finds the animator on this node, then calls Initialize(machine) on each of its
  // StateMachineState behaviours in the controller's order. Called once by the character
  // controller's Initialize. Without an animator (or controller) an error is logged and the
  // machine stays unset: every later call is then logged and ignored.
  void Initialize();

  // With `resetAll`, every trigger is cleared first.
  void SetTrigger(std::int32_t triggerHash, bool resetAll);
  void ResetAllTriggers();
  // Back to roof rest from any state: clears every trigger, then sets "Reset".
  void Reset();

  // The logic animation state machine; null before Initialize.
  Engine::Animator* Machine() const { return _stateMachine; }

 private:
  bool Ready(const char* operation) const;

  Engine::Animator* _stateMachine = nullptr;  // on this node, so it lives as long as this
  const std::int32_t _resetTriggerHash = Engine::StringToHash("Reset");
};

}  // namespace Gameplay::Character::FSM
