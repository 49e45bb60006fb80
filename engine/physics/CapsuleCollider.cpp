/*
 * Treats the capsule as a segment with a radius, both derived from the scale, and projects outside
 * points onto its surface. Setters clamp their input and report real changes.
 */
#include "engine/physics/CapsuleCollider.h"

#include <algorithm>

#include <glm/geometric.hpp>

namespace Engine {

void CapsuleCollider::SetRadius(float radius) {
  radius = std::max(radius, 0.0f);
  if (radius == _radius) return;
  _radius = radius;
  MarkShapeDirty();
}

void CapsuleCollider::SetHeight(float height) {
  height = std::max(height, 0.0f);
  if (height == _height) return;
  _height = height;
  MarkShapeDirty();
}

void CapsuleCollider::SetDirection(int axis) {
  axis = std::clamp(axis, 0, 2);
  if (axis == _direction) return;
  _direction = axis;
  MarkShapeDirty();
}

float CapsuleCollider::ScaledRadius(const glm::vec3& scale) const {
  // Picks the two axes across the capsule: for direction 1 they are 2 and 0.
  const float side = std::max(scale[(_direction + 1) % 3], scale[(_direction + 2) % 3]);
  return _radius * side;
}

float CapsuleCollider::ScaledHalfSegment(const glm::vec3& scale) const {
  // Height 2 and radius 0.5 at unit scale give 0.5. With Y scaled to 0.25 the result would be
  // -0.25, so it becomes 0.
  return std::max(0.5f * _height * scale[_direction] - ScaledRadius(scale), 0.0f);
}

glm::vec3 CapsuleCollider::ClosestLocal(const glm::vec3& local, const glm::vec3& scale) const {
  const float radius = ScaledRadius(scale);
  const float half = ScaledHalfSegment(scale);
  glm::vec3 segment(0.0f);
  segment[_direction] = std::clamp(local[_direction], -half, half);
  const glm::vec3 offset = local - segment;
  const float distance = glm::length(offset);
  // Also keeps a zero distance out of the division below.
  if (distance <= radius) return local;
  return segment + offset * (radius / distance);
}

}  // namespace Engine
