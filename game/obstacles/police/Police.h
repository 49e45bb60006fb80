#pragma once
// The officer behind a window on the left or right of a floor. Passive until the robber's
// body enters the come volume; he then leans out with a flashlight and, once the lean-out
// has played, throws a light spot (the projector) on the facade at a random sideways
// distance. Touching his catch volumes ("Obstacle") captures the robber; touching his kick
// volume ("Booster") while he is active lets the robber kick him back into the room
// (PushBack): he reels back from the window, spinning round once, and stays in the room,
// seen through the window, until the level is reset. The kick is announced through OnPunched. The robber's
// states decide both by tag; the officer only wakes, freezes and reels.
//
//   Passive --contact--> Leaning out --lean-out played--> Shining
//      ^                     |  PushBack                    | PushBack
//      '------ Reset ------- Kicked <-----------------------'
//
// Contacts reach the officer (OnTriggerEnter) from the colliders on his root node and from
// those that belong to a body on his root: in the shipped template that is the come volume.
// The kick volume rides on the inner body, so it reels back with a kicked officer and
// never reports here (a kick volume that did could wake the officer it has just kicked).
//
// A pooled object: the obstacle controller pops one per officer window, calls Reset, sets
// `direction` and places it.
#include <cstddef>  // Event.h uses std::max_align_t
#include <cstdint>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Event.h"
#include "engine/loop/Routine.h"
#include "game/foundation/FloatBounds.h"
#include "game/foundation/PoolObject.h"
#include "game/run/dialogue/ISpeakable.h"

namespace Engine {
class Collider;
class Node;
class Rigidbody;
}  // namespace Engine
namespace Engine::Assets {
class FieldReader;
}
namespace Gameplay::Animations {
class AnimationController;
}

namespace Gameplay::Obstacles {

class Police : public Pool::PoolObject, public ISpeakable {
 public:
  // An officer was kicked away; the argument is the world position of his root node. Shared
  // by every officer.
  static inline Engine::Event<glm::vec3> OnPunched;

  // Authored fields (all required but the knock-back's, which have the defaults below):
  //   "knockBackDistance": 0.35          how far a kick sends the inner body along the kick
  //                                      direction, world units (>= 0; short of the room's
  //                                      back wall)
  //   "knockBackDuration": 0.45          seconds the reel back takes (> 0)
  //   "knockBackSpin": 360               degrees he turns about his upright axis meanwhile
  //   "lightRange": { "min": 0.8, "max": 1.4 }  sideways distance of the light spot from the
  //                                      officer, world units
  //   "rightFlashlight": "@Path"         shown by an officer at a right-hand window
  //   "leftFlashlight": "@Path"          shown by any other officer
  //   "projector": "@Path"               the light spot, switched on once the lean-out played
  //   "dialoguePoint": "@Path"           where his speech bubbles are anchored
  //   "comeTrigger": "@Path"             the come volume
  //   "appearances": ["@Path", ...]      alternative looks (may be empty)
  //   "rigidbody": "@Path:Rigidbody"     the inner body, kinematic at the window
  // Every node named must lie below the officer's root: they are switched and moved on their
  // own, and the root is the pooled object itself.
  void ReadFields(Engine::Assets::FieldReader& fields);

  // Creation: finds the animation driver, keeps the inner body's local pose, then Reset.
  void Awake() override;
  // Every switch-on (creation, each hand-out by the pool): a look drawn anew, and the come
  // volume centred on the facade (world x = 0).
  void OnEnable() override;
  // The robber's body (a body tagged "Player") entered one of the officer's volumes: freezes
  // an active officer, activates any other.
  void OnTriggerEnter(Engine::Collider& other) override;

  // Becomes active: come volume off, the lean-out towards the middle of the facade with its
  // flashlight, the light spot placed and switched on once the lean-out has played.
  void Activate();
  // Kicks an active officer back along `direction` (the robber's states pass the world
  // forward (0, 0, 1), into the room): inactive, OnPunched, lights and spot off, the lean-out
  // dropped, and the inner body (kinematic throughout) reels knockBackDistance along it in
  // knockBackDuration, spinning knockBackSpin degrees, easing out. An officer who is not
  // active is left alone.
  void PushBack(const glm::vec3& direction);
  // Back to passive at the window: come volume on, lights and spot off, the animation reset,
  // the inner body kinematic at its creation pose, a pending light spot cancelled. The look
  // is kept until the next switch-on.
  void Reset() override;

  // True from activation until a kick or a reset.
  bool IsActive() const { return _isActive; }
  Engine::Node* DialoguePoint() const override { return _dialoguePoint; }

  // +1 at a right-hand window (PoliceRight), -1 at a left-hand one (PoliceLeft); set by the
  // obstacle controller after each Reset; 0 until then.
  std::int32_t direction = 0;

  float KnockBackDistance() const { return _knockBackDistance; }
  float KnockBackDuration() const { return _knockBackDuration; }
  const Others::FloatBounds& LightRange() const { return _lightRange; }
  Engine::Node* RightFlashlight() const { return _rightFlashlight; }
  Engine::Node* LeftFlashlight() const { return _leftFlashlight; }
  Engine::Node* Projector() const { return _projector; }
  Engine::Node* ComeTrigger() const { return _comeTrigger; }
  const std::vector<Engine::Node*>& Appearances() const { return _appearances; }
  Engine::Rigidbody* Body() const { return _rigidbody; }
  Animations::AnimationController* Animation() const { return _animation; }
  // The lean-out wait is pending (the spot is not on yet).
  bool IsComing() const;

 private:
  Engine::Routine ComeWaiter();
  Engine::Routine KnockBackWaiter(glm::vec3 direction);
  void DrawAppearance();
  void LightsOff();

  float _knockBackDistance = 0.35f;
  float _knockBackDuration = 0.45f;
  float _knockBackSpin = 360.0f;
  Others::FloatBounds _lightRange;
  Engine::Node* _rightFlashlight = nullptr;
  Engine::Node* _leftFlashlight = nullptr;
  Engine::Node* _projector = nullptr;
  Engine::Node* _dialoguePoint = nullptr;
  Engine::Node* _comeTrigger = nullptr;
  std::vector<Engine::Node*> _appearances;
  Engine::Rigidbody* _rigidbody = nullptr;

  Animations::AnimationController* _animation = nullptr;
  Engine::Node* _innerTransform = nullptr;
  glm::vec3 _defaultLocalPosition{0.0f};
  glm::quat _defaultLocalRotation{1.0f, 0.0f, 0.0f, 0.0f};
  bool _isActive = false;
  Engine::RoutineHandle _comeWaiter;
  Engine::RoutineHandle _knockBack;
};

}  // namespace Gameplay::Obstacles
