#pragma once
// The robber's root component: the one object through which the run commands the character
// and hears its outcomes. It owns no per-frame logic; the state behaviours of the logic
// machine descend, steer and judge contacts, reaching the movement, animation, ragdoll, rope
// and loot through this controller. The controller turns the run's commands into triggers on
// the two animation state machines, puts the character back on the roof for every level,
// re-raises the root's contacts for whichever state listens, and announces loss, win and
// descent progress.
//
// On the character's root, beside CharacterMoveController, RagdollController, the logic
// Animator with StateMachine, the Rigidbody and the main colliders (tag and layer "Player");
// the model below carries CharacterAnimationController. The container binds it, injects the
// rope and calls Initialize once. Authored:
//   { "type": "CharacterController", "dialoguePoint": "@DialoguePoint",
//     "follower": "@FootsFollower:CharacterFootsFollower", "moneyEffect": "@MoneyEffect:PoolEffect" }
// `dialoguePoint` and `follower` are required; `moneyEffect` is optional.
#include <cstddef>  // Event.h uses std::max_align_t
#include <cstdint>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Weak.h"
#include "engine/loop/Routine.h"
#include "game/foundation/Vector3Bounds.h"
#include "game/run/dialogue/ISpeakable.h"

namespace Engine {
class Collider;
class Rigidbody;
struct Collision;
}  // namespace Engine
namespace Engine::Assets {
class FieldReader;
}
namespace Controllers {
class RopeController;
}
namespace Gameplay::Animations {
class CharacterAnimationController;
}
namespace Gameplay::Character::FSM {
class StateMachine;
}
namespace Gameplay::Obstacles {
class Bonus;
}
namespace Packages::Ragdoll::Scripts {
class RagdollController;
}
namespace Pool {
class PoolEffect;
}

namespace Gameplay::Character {

class CharacterFootsFollower;
class CharacterMoveController;

class CharacterController : public Engine::Component, public Gameplay::ISpeakable {
 public:
  // The character is lost (caught or fallen). Subscribers stay for the life of the process.
  static Engine::Event<> OnLose;
  // The character has finished the building.
  static Engine::Event<> OnWin;
  // Descent progress: the character's world y and the fraction of the building descended
  // (0 at the roof point, 1 at the bottom). Outside a run every report arrives once, between
  // StartGame and EndGame twice with the same values (listeners take values, not steps).
  static Engine::Event<float, float> OnMoveDown;

  // A solid contact of the character's body began; handlers read the other object's tag.
  Engine::Event<const Engine::Collision&> CollisionEnter;
  // The character began to overlap a trigger volume (the other collider).
  Engine::Event<Engine::Collider&> TriggerEnter;
  // The overlap continues; once per physics step.
  Engine::Event<Engine::Collider&> TriggerStay;

  // The loot being picked; empty otherwise. Set by the move state, cleared by PickBonus.
  Engine::Weak<Gameplay::Obstacles::Bonus> bonus;

  void ReadFields(Engine::Assets::FieldReader& fields);
  // The rope between the roof and the character, when the container has one.
  void Inject(Engine::Di::Container& container) override;
  // Leaves the static events this controller subscribed to.
  void OnDestroy() override;

  // Once, from the composition root: finds the parts of the character, initializes the state
  // machine, subscribes StartGame to the start action's end and adds the first move-down
  // relay. Missing parts are logged; the operations that need them then do nothing. A second
  // call is ignored.
  void Initialize();
  // Called every frame by the run; nothing to do.
  void Tick() {}
  // Back on the roof for a new level or the menu: kinematic body, parented where it was at
  // Initialize (undoing the ride in the car), ragdoll off, at `buildingHeightBounds.max` with
  // identity local rotation, both machines holding only "Reset", feet follower on.
  void Reset(const Others::Vector3Bounds& buildingHeightBounds);
  // "Start" on the model machine: the start animation, which jumps off the roof.
  void StartTransition();
  // "StartMove" on the logic machine: the descent begins.
  void StartMove();
  // When the start animation has been left: one more move-down relay for the run.
  void StartGame();
  // When the game state is left: removes the relay the last StartGame added. The relay
  // made by Initialize stays, so reports are never silenced.
  void EndGame();
  // Feet follower off, rope detached, body handed to physics (he falls), OnLose raised.
  // Not guarded: every call does all of it again.
  void Lose();
  void Caught() { Lose(); }
  // Raises OnWin.
  void Finish();
  // Hides the loot being picked, once, and forgets it; nothing without one.
  void PickBonus();
  // Timed sequence for the caller to run to its end: feet follower off, the model's jump into
  // the car played to its end, then the character parented to `car` keeping its world pose,
  // so he rides away with it. Ends at once if the character or the car goes away.
  Engine::Routine JumpToCar(Engine::Node& car);

  void OnCollisionEnter(const Engine::Collision& collision) override;
  void OnTriggerEnter(Engine::Collider& other) override;
  void OnTriggerStay(Engine::Collider& other) override;

  // The root's world position.
  glm::vec3 Position() const;
  // The node above which speech bubbles show (the speaker interface).
  Engine::Node* DialoguePoint() const override { return _dialoguePoint; }

  Controllers::RopeController* RopeController() const { return _ropeController; }
  CharacterMoveController* Move() const { return _move; }
  Packages::Ragdoll::Scripts::RagdollController* Ragdoll() const { return _ragdoll; }
  Gameplay::Animations::CharacterAnimationController* Animation() const { return _animation; }
  CharacterFootsFollower* Follower() const { return _follower; }
  Pool::PoolEffect* MoneyEffect() const { return _moneyEffect; }
  bool IsInitialized() const { return _initialized; }
  // Move-down relays in place: 1 after Initialize, one more per StartGame not yet ended.
  int MoveDownRelays() const { return _initialized ? 1 + _runRelays : 0; }

  // For code-built characters (tests, tools); authored ones read these from their fields.
  void SetDialoguePoint(Engine::Node* point) { _dialoguePoint = point; }
  void SetFollower(CharacterFootsFollower* follower) { _follower = follower; }
  void SetMoneyEffect(Pool::PoolEffect* effect) { _moneyEffect = effect; }
  void SetRopeController(Controllers::RopeController* rope) { _ropeController = rope; }

 private:
  // One relay: passes a report of the move controller on to the static OnMoveDown.
  void RelayMoveDown(float y, float percent);
  static Engine::Routine JumpToCarWaiter(Engine::Weak<CharacterController> self,
                                         Engine::Weak<Engine::Node> car);

  Engine::Node* _dialoguePoint = nullptr;
  CharacterFootsFollower* _follower = nullptr;
  Pool::PoolEffect* _moneyEffect = nullptr;
  Controllers::RopeController* _ropeController = nullptr;  // a scene component: lives as long

  Engine::Weak<Engine::Node> _container;  // the root's parent at Initialize (null: a scene root)
  FSM::StateMachine* _stateMachine = nullptr;
  Engine::Rigidbody* _rigidbody = nullptr;
  CharacterMoveController* _move = nullptr;
  Packages::Ragdoll::Scripts::RagdollController* _ragdoll = nullptr;
  Gameplay::Animations::CharacterAnimationController* _animation = nullptr;
  int _runRelays = 0;
  bool _initialized = false;
};

}  // namespace Gameplay::Character
