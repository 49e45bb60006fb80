#pragma once
// The logic machine's move state, where the player plays: while the finger is down every drag
// step lowers the robber at `downSpeed` and steers him towards a target x that follows the
// drag, and push-offs follow each other back to back. The state also judges contacts: an
// "Obstacle" volume catches him (OnCaught), a solid "Obstacle" breaks the descent (OnBreak,
// then "Lose"), an active officer's "Booster" starts a boost, a "Bonus" a pick, "Finish" the
// victory. The first outcome of a visit counts, except that "Finish" is never dropped (it
// waits in the machine for the boost or pick to hand over), and a drag step that takes him to
// the bottom of the building's height range wins too. Input and contacts reach it only while
// its state is current.
//
// Attached to the "Move" state of animators/robber/logic. Authored (every field optional;
// `pushOffAnimation` is a record inline or the path of a push-off asset):
//   { "type": "MoveState", "downSpeed": 2.5, "widthSpeed": 5, "widthSensitivity": 6,
//     "widthBounds": { "min": -2.6, "max": 2.6 },
//     "pushOffAnimation": { "duration": 0.3, "bounds": { "min": -0.25, "max": -1.0 } } }
#include <cstddef>  // Event.h uses std::max_align_t
#include <cstdint>

#include "engine/core/Event.h"
#include "engine/core/Hash.h"
#include "game/character/fsm/StateMachineState.h"
#include "game/character/input/InputResult.h"
#include "game/character/movement/PushOffAnimation.h"
#include "game/foundation/FloatBounds.h"

namespace Engine {
class Collider;
struct Collision;
}  // namespace Engine
namespace Engine::Assets {
class FieldReader;
}
namespace Gameplay::Obstacles {
class Bonus;
class Police;
}  // namespace Gameplay::Obstacles

namespace Gameplay::Character {

class CharacterController;

class MoveState : public FSM::StateMachineState {
 public:
  // The robber was caught: the officer whose volume he touched, or null for a volume that
  // belongs to no officer (a searchlight hit). Subscribed for good by the run.
  static Engine::Event<Gameplay::Obstacles::Police*> OnCaught;
  // The robber struck a solid obstacle (an air conditioner).
  static Engine::Event<> OnBreak;

  static constexpr std::int32_t kCaught = Engine::StringToHash("Caught");
  static constexpr std::int32_t kLose = Engine::StringToHash("Lose");
  static constexpr std::int32_t kBoost = Engine::StringToHash("Boost");
  static constexpr std::int32_t kPickBonus = Engine::StringToHash("PickBonus");
  static constexpr std::int32_t kFinish = Engine::StringToHash("Finish");

  // The push-off chained while the finger is down.
  PushOffAnimation pushOffAnimation{0.3f, {-0.25f, -1.0f}};
  // Horizontal speed towards the target, world units per second; not negative.
  float widthSpeed = 5.0f;
  // World units the target moves per screen height of drag.
  float widthSensitivity = 6.0f;
  // Allowed range of the target's world x (the facade's width, inside its edges); min <= max.
  Others::FloatBounds widthBounds{-2.6f, 2.6f};
  // Descent while dragging, world units per second; not negative.
  float downSpeed = 2.5f;

  // Refuses non-finite values, negative speeds and a `widthBounds` whose min exceeds its max.
  void ReadFields(Engine::Assets::FieldReader& fields);

  MoveState() = default;
  MoveState(const MoveState&) = default;
  MoveState& operator=(const MoveState&) = default;
  // A robber destroyed while moving (the end of a scene, a session closed mid-run) never
  // exits the state: the input events, which outlive every scene, are left here.
  ~MoveState() override;

  void Initialize(Engine::Animator& machine) override;
  void OnStateEnter(Engine::Animator& animator, const Engine::AnimatorStateInfo& state, int layer) override;
  void OnStateUpdate(Engine::Animator& animator, const Engine::AnimatorStateInfo& state, int layer) override;
  void OnStateExit(Engine::Animator& animator, const Engine::AnimatorStateInfo& state, int layer) override;

  // Input handlers (press, release, one drag step).
  void StartMove();
  void StopMove();
  void Move(InputResult result);
  // Contact handlers, on the controller's CollisionEnter, TriggerEnter and TriggerStay.
  void CollisionHandler(const Engine::Collision& collision);
  void TriggerHandler(Engine::Collider& other);
  // Kicks an active officer away and starts a boost; an inactive or missing one does nothing.
  void TryBoost(Gameplay::Obstacles::Police* police);
  void PickBonus(Gameplay::Obstacles::Bonus* bonus);

  bool IsActive() const { return _isActive; }
  float TargetWidthPosition() const { return _targetWidthPosition; }
  // True once this visit set the trigger that leaves the state; contacts are then ignored.
  bool IsLeaving() const { return _leaving; }

 private:
  void Leave(std::int32_t trigger);
  void UnsubscribeTriggers();

  CharacterController* _controller = nullptr;  // on the machine's node: outlives the behaviour
  bool _isActive = false;
  float _targetWidthPosition = 0.0f;
  bool _leaving = false;
  int _visits = 0;         // entered and not yet exited (2 across a re-entry of this state)
  int _triggerVisits = 0;  // of those, the visits whose trigger handlers are subscribed
};

}  // namespace Gameplay::Character
