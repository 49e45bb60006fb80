#pragma once
// Euler angles in degrees, applied Z first, then X, then Y about the parent's axes:
// q = qY * qX * qZ. Read-back angles are normalized to [0, 360); pitch is limited to ±90,
// so (100, 0, 0) reads back as (80, 180, 180). Left-handed, Y up, Z forward.
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace Engine {

glm::quat EulerToQuat(const glm::vec3& degrees);
glm::vec3 QuatToEuler(const glm::quat& rotation);

// A positive angle turns clockwise seen from the axis' positive end (+90 yaw: +Z becomes +X).
glm::quat AngleAxis(float degrees, const glm::vec3& axis);

// Degrees in [0, 360).
float NormalizeDegrees(float degrees);

}  // namespace Engine
