/*
 * Answers closest-point queries for a sphere and marks its shape dirty when the radius changes.
 */
#include "engine/physics/SphereCollider.h"

#include <algorithm>

#include <glm/geometric.hpp>

namespace Engine {

void SphereCollider::SetRadius(float radius) {
  radius = std::max(radius, 0.0f);
  if (radius == _radius) return;
  _radius = radius;
  MarkShapeDirty();
}

glm::vec3 SphereCollider::ClosestLocal(const glm::vec3& local, const glm::vec3& scale) const {
  const float radius = _radius * std::max({scale.x, scale.y, scale.z});
  const float distance = glm::length(local);
  if (distance <= radius) return local;
  // Pulls an outside point straight towards the centre: radius 0.5 at distance 2 scales it by
  // 0.25.
  return local * (radius / distance);
}

}  // namespace Engine
