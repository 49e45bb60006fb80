/*
 * Keeps box edges non-negative and finds the closest point by clamping each axis to the scaled
 * half size, which leaves inside points unchanged.
 */
#include "engine/physics/BoxCollider.h"

#include <glm/common.hpp>

namespace Engine {

void BoxCollider::SetSize(const glm::vec3& size) {
  const glm::vec3 clamped = glm::max(size, glm::vec3(0.0f));
  if (clamped == _size) return;
  _size = clamped;
  MarkShapeDirty();
}

glm::vec3 BoxCollider::ClosestLocal(const glm::vec3& local, const glm::vec3& scale) const {
  const glm::vec3 half = _size * scale * 0.5f;
  return glm::clamp(local, -half, half);
}

}  // namespace Engine
