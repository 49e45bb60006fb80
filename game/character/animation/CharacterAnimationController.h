#pragma once
// Drives the robber's model animation state machine (authored in "animators/robber/model"):
// the visible animation, apart from the logic machine of the character's StateMachine. Game
// code sets its triggers, waits for its states to play out, and its clips call back by name
// at marked moments: "RoofJump" (the robber leaves the roof: the logic machine goes into the
// roof jump), "FallDown", "Victory", "ItemPicked", "PushOffStarted".
//
// Sits on the model node below the character root; the root's StateMachine is found among
// the model's ancestors when the component wakes.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Hash.h"
#include "engine/core/Weak.h"
#include "engine/loop/Routine.h"

namespace Engine {
class Animator;
namespace Assets {
class FieldReader;
}
}  // namespace Engine

namespace Gameplay::Character::FSM {
class StateMachine;
}

namespace Gameplay::Animations {

class CharacterAnimationController : public Engine::Component {
 public:
  // Authored, required: the model animation state machine ("@:Animator" when on this node).
  // Built in code without it, the Animator on this node is taken when the component wakes.
  Engine::Animator* animator = nullptr;

  // Trigger identifiers of the model machine.
  static constexpr std::int32_t StartHash = Engine::StringToHash("Start");
  static constexpr std::int32_t Caught = Engine::StringToHash("Caught");
  static constexpr std::int32_t Pick = Engine::StringToHash("PickLoot");
  static constexpr std::int32_t PushOff = Engine::StringToHash("PushOff");
  static constexpr std::int32_t Fever = Engine::StringToHash("Fever");
  static constexpr std::int32_t ToCar = Engine::StringToHash("ToCar");
  static constexpr std::int32_t ResetHash = Engine::StringToHash("Reset");

  void ReadFields(Engine::Assets::FieldReader& fields);

  // Seconds of one pass of the model machine's current state on its first layer (the source
  // state while a cross-fade runs); 0 for a state without a clip.
  float CurrentStateLength() const;
  // Seconds of the state being entered on the first layer: during a cross-fade the one faded
  // in, otherwise the current one (what a wait "for the animation just triggered" must use).
  float EnteringStateLength() const;

  void SetTrigger(std::int32_t hash);
  // With `resetAll`, every trigger of the model machine is cleared first.
  void SetTrigger(std::int32_t triggerHash, bool resetAll);
  void ResetAllTriggers();

  // Timed sequences, for the caller to run to their end: set the trigger (after clearing
  // all when `resetAll`), TakenWaiter, then EnteringStateLength seconds as read at that
  // moment (no wait at all for a state of zero length). The trigger is set when the sequence
  // is started, not when it is made.
  Engine::Routine SetTriggerWaiter(std::int32_t triggerHash, bool resetAll);
  // SetTriggerWaiter(ToCar, true): the jump into the escape car.
  Engine::Routine JumpToCar();

  // Timed sequence: one frame, then more until the model machine has taken `triggerHash` (a
  // transition consumed it), at most kTakeFrames in all. No transition interrupts another,
  // so a trigger set during an authored cross-fade (push-off into hang) waits for the fade
  // to end, and the state it leads to begins only then: a wait measured at once would time
  // the clip being faded in instead.
  Engine::Routine TakenWaiter(std::int32_t triggerHash);
  // Frames TakenWaiter gives a trigger: well beyond the longest authored cross-fade (0.2 s)
  // at any frame rate the game runs at; a trigger nothing takes (a machine switched off)
  // ends the wait there.
  static constexpr int kTakeFrames = 60;

  // The rest animation for a new level: all triggers cleared, then "Reset".
  void Reset();

  // --- called by clip events (registered by these names on the animator)
  // Sets "Jump" on the character's logic machine: the start animation calls this when the
  // robber leaves the roof, the only way from roof rest into the roof jump.
  void RoofJump();
  void FallDown();  // sets "Caught" on the model machine
  void Victory();   // sets "Victory" on the model machine
  void ItemPicked() {}
  void PushOffStarted() {}

  void Awake() override;
  void OnDestroy() override;

 private:
  static Engine::Routine Waiter(Engine::Weak<CharacterAnimationController> self, std::int32_t triggerHash,
                                bool resetAll);
  static Engine::Routine TakenWaiter(Engine::Weak<CharacterAnimationController> self,
                                     std::int32_t triggerHash);

  const std::int32_t _victoryHash = Engine::StringToHash("Victory");
  const std::int32_t _caughtHash = Engine::StringToHash("Caught");
  Gameplay::Character::FSM::StateMachine* _stateMachine = nullptr;  // an ancestor's: outlives this
  Engine::Weak<Engine::Animator> _handlersOn;  // where the clip-event handlers were added
};

}  // namespace Gameplay::Animations
