#pragma once
// Takes the loot the move state touched (CharacterController::bonus): the robber is pulled
// to the loot's snap point at `snapSpeed`, the model plays its pick, and once that has shown
// the loot is announced (OnLootPicked), hidden, and the machine goes back to moving.
// Listens to no contacts and no input, so nothing interrupts a pick.
//
// Authored (optional): { "type": "PickBonusState", "snapSpeed": 12 }
#include <cstddef>  // Event.h uses std::max_align_t

#include <glm/vec3.hpp>

#include "engine/core/Event.h"
#include "engine/core/Weak.h"
#include "engine/loop/Routine.h"
#include "engine/tween/Tween.h"
#include "game/character/fsm/StateMachineState.h"

namespace Engine::Assets {
class FieldReader;
class Prefab;
}  // namespace Engine::Assets
namespace Gameplay::Character {
class CharacterController;
}

namespace Gameplay::Character::FSM {

class PickBonusState : public StateMachineState {
 public:
  // The loot is taken: the loot's effect template (a prefab with a LootEffect; null for a
  // bonus without variants) and the character's world position.
  static Engine::Event<const Engine::Assets::Prefab*, glm::vec3> OnLootPicked;

  float snapSpeed = 12.0f;  // world units per second

  PickBonusState() = default;
  PickBonusState(const PickBonusState& other) : StateMachineState(other), snapSpeed(other.snapSpeed) {}
  PickBonusState& operator=(const PickBonusState&) = delete;
  // A snap still running would complete into a gone state.
  ~PickBonusState() override;

  void ReadFields(Engine::Assets::FieldReader& fields);
  void Initialize(Engine::Animator& machine) override;
  void OnStateEnter(Engine::Animator& animator, const Engine::AnimatorStateInfo& state, int layer) override;

  // The snap has arrived: the model's pick, then PickWaiter on the shared runner.
  void Pick();
  // Timed sequence: until the model has taken "PickLoot" (it waits out a cross-fade that was
  // running, push-off into hang), the model's pick state (at most 0.25 s of a long one), then
  // haptic, OnLootPicked, the loot hidden and "StartMove". Ends early if the robber is gone.
  Engine::Routine PickWaiter();

  static constexpr std::int32_t StartMoveHash = Engine::StringToHash("StartMove");

 private:
  static Engine::Routine PickWaiter(Engine::Weak<CharacterController> controller, std::int32_t pickState);
  // Whether the logic machine still sits in the pick state entered last: a "Reset" during
  // the snap or the wait must not take the loot or leave a stray "StartMove" behind.
  static bool StillPicking(const CharacterController& controller, std::int32_t pickState);

  CharacterController* _controller = nullptr;
  Engine::Tween _snap;
  std::int32_t _pickState = 0;  // full-path hash of the state this behaviour was entered in
};

}  // namespace Gameplay::Character::FSM
