/*
 * Moves the camera's height toward a resting height above the target, one frame's step at a time,
 * keeping the built-up speed between calls. Follow needs both a target and an earlier Initialize,
 * and does nothing otherwise.
 */
#include "game/presentation/camera/CameraFollow.h"

#include <algorithm>

#include "engine/assets/FieldReader.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "game/foundation/TransformExtension.h"

namespace Packages::Cam::Scripts {

void CameraFollow::ReadFields(Engine::Assets::FieldReader& fields) {
  fields.Read("acceleration", acceleration);
  if (acceleration < 0.0f) fields.Fail("acceleration", "expected a speed gain of 0 or more");
  fields.Read("maxSpeed", maxSpeed);
  if (maxSpeed < 0.0f) fields.Fail("maxSpeed", "expected a speed of 0 or more");
  fields.Read("startFollowDistance", startFollowDistance);
  fields.Read("offset", offset);
  fields.Read("stopY", stopY);
  fields.Read("maxDistance", maxDistance);
  fields.Read("target", _target);
}

void CameraFollow::Initialize(float y) {
  _transform = &GetNode();
  stopY = y;
}

void CameraFollow::Follow() {
  Engine::Node* target = _target.Get();
  if (!_transform || !target) return;
  const float c = _transform->Position().y;
  const float g = target->Position().y;
  const float rest = g + offset.y;
  // Resting close to the target: wait for it to move, then start over from standstill.
  if (c - g < startFollowDistance && c == rest) {
    // At rest c - g is about offset.y, so the speed resets here only when startFollowDistance is
    // larger than that.
    _speed = 0.0f;
    return;
  }
  const float delta = Engine::Time::Delta();
  _speed = std::min(_speed + acceleration * delta, maxSpeed);
  const float step = _speed * delta;
  // The clamp ends the last step on rest itself instead of overshooting, which lets the equality
  // test above succeed.
  float y = c < rest ? std::min(c + step, rest) : std::max(c - step, rest);
  // With stopY 3, maxDistance 5 and the target at -4, y is first raised to 3, then lowered to 1.
  if (y < stopY) y = stopY;
  // Applied after the stop height: the target must stay in view even below it.
  if (y - g > maxDistance) y = g + maxDistance;
  Extensions::TransformExtension::SetY(*_transform, y);
}

// Works before Initialize, since it asks for the node directly. The jump applies neither stopY nor
// maxDistance.
void CameraFollow::Reset() {
  Engine::Node* target = _target.Get();
  if (!target) return;
  Extensions::TransformExtension::SetY(GetNode(), target->Position().y + offset.y);
}

}  // namespace Packages::Cam::Scripts
