#include "engine/core/Rotation.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat3x3.hpp>

namespace Engine {

namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
constexpr float kRadToDeg = 180.0f / 3.14159265358979323846f;
}  // namespace

glm::quat AngleAxis(float degrees, const glm::vec3& axis) {
  // In a left-handed frame a positive angle is clockwise seen from +axis; GLM's rotation
  // matrices, read in left-handed coordinates, have exactly that sense.
  return glm::angleAxis(degrees * kDegToRad, glm::normalize(axis));
}

glm::quat EulerToQuat(const glm::vec3& degrees) {
  const glm::quat qx = AngleAxis(degrees.x, {1, 0, 0});
  const glm::quat qy = AngleAxis(degrees.y, {0, 1, 0});
  const glm::quat qz = AngleAxis(degrees.z, {0, 0, 1});
  return qy * qx * qz;
}

float NormalizeDegrees(float degrees) {
  float wrapped = std::fmod(degrees, 360.0f);
  if (wrapped < 0.0f) wrapped += 360.0f;
  // fmod of a tiny negative value can round to exactly 360.
  if (wrapped >= 360.0f) wrapped -= 360.0f;
  return wrapped;
}

glm::vec3 QuatToEuler(const glm::quat& rotation) {
  // R = Ry * Rx * Rz. GLM matrices are m[column][row].
  const glm::mat3 m = glm::mat3_cast(glm::normalize(rotation));
  const float r12 = m[2][1];  // row 1, column 2
  const float sinX = glm::clamp(-r12, -1.0f, 1.0f);
  float x = std::asin(sinX);
  float y = 0.0f;
  float z = 0.0f;
  if (std::fabs(sinX) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);  // R02, R22
    z = std::atan2(m[0][1], m[1][1]);  // R10, R11
  } else {
    // Gimbal lock: roll folds into yaw.
    y = std::atan2(-m[0][2], m[0][0]);  // -R20, R00
  }
  return {NormalizeDegrees(x * kRadToDeg), NormalizeDegrees(y * kRadToDeg),
          NormalizeDegrees(z * kRadToDeg)};
}

}  // namespace Engine
