#pragma once
// Slides the camera down after its target. The follow speed builds up by `acceleration`
// while the camera is away from its resting height (`offset.y` above the target), is capped
// at `maxSpeed`, and drops to 0 when the camera rests there close to the target. The camera
// never goes below `stopY` (the fitter's stop height), except that it never lags more than
// `maxDistance` above the target: that limit wins.
//
// Only the world y is moved; x and z stay where the fitter put them. Follow is called once
// per late tick by the camera controller, never by the engine.
//
// Authored: "acceleration", "maxSpeed", "startFollowDistance", "offset" ([x, y, z]; only y
// is used), "maxDistance", "target" ("@Path", optional: code may set it later), "stopY"
// (overwritten by Initialize).
#include "engine/core/Component.h"
#include "engine/core/Weak.h"

#include <glm/vec3.hpp>

namespace Engine::Assets {
class FieldReader;
}

namespace Packages::Cam::Scripts {

class CameraFollow : public Engine::Component {
 public:
  // Increase of the follow speed, world units per second per second.
  float acceleration = 2.0f;
  // Cap of the follow speed, world units per second.
  float maxSpeed = 10.0f;
  // Height above the target below which a camera exactly at rest stops (speed back to 0),
  // world units.
  float startFollowDistance = 0.0f;
  // Only offset.y is used: the resting height of the camera above the target, world units.
  glm::vec3 offset{0.0f};
  // The lowest world y the camera may take (set by Initialize from the fitter).
  float stopY = 0.0f;
  // The greatest height of the camera above the target, world units.
  float maxDistance = 1000.0f;

  // Remembers the camera's node and the stop height.
  void Initialize(float y);
  // One late-tick step toward the resting height (see the header comment).
  void Follow();
  // Jumps to the resting height above the target. The speed is kept: a camera resting close
  // to its target sets it to 0 at the next Follow.
  void Reset();

  Engine::Node* Target() const { return _target.Get(); }
  void SetTarget(Engine::Node* target) { _target = Engine::Weak<Engine::Node>(target); }
  // World units per second.
  float Speed() const { return _speed; }

  void ReadFields(Engine::Assets::FieldReader& fields);

 private:
  // The followed node (the descending robber); Follow and Reset do nothing without one.
  Engine::Weak<Engine::Node> _target;
  Engine::Node* _transform = nullptr;  // the camera's own node
  float _speed = 0.0f;
};

}  // namespace Packages::Cam::Scripts
