/*
 * Answers rope queries against an oriented box by moving points into the box's own frame, where
 * each axis can be tested alone, and turning the results back to world space. Refresh caches the
 * pose, half extents and world bounds from the node. The queries read only that cache, so a node
 * that has moved since is still tested at its old pose.
 */
#include "engine/rope/RopeCollider.h"

#include <algorithm>
#include <cmath>

#include <glm/mat3x3.hpp>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/rope/RopeSystem.h"

namespace Engine {

void RopeCollider::OnEnable() { GetScene().GetOrAddSystem<RopeSystem>().Add(*this); }
void RopeCollider::OnDisable() { GetScene().GetOrAddSystem<RopeSystem>().Remove(*this); }

void RopeCollider::Refresh() {
  const Node& node = GetNode();
  const glm::vec3 scale = glm::abs(node.LossyScale());
  _rotation = node.Rotation();
  _inverse = glm::inverse(_rotation);
  _origin = node.Position() + _rotation * (center * scale);
  // Taking absolute values keeps the half extents non-negative under a mirrored scale or a
  // negative size.
  _half = glm::abs(size) * scale * 0.5f;
  const glm::mat3 axes = glm::mat3_cast(_rotation);
  const glm::vec3 reach =
      glm::abs(axes[0]) * _half.x + glm::abs(axes[1]) * _half.y + glm::abs(axes[2]) * _half.z;
  _boundsMin = _origin - reach;
  _boundsMax = _origin + reach;
  // Rotating by the identity quaternion gives back the very same floats, so skipping it
  // changes no result.
  _unrotated = _rotation.w == 1.0f && _rotation.x == 0.0f && _rotation.y == 0.0f && _rotation.z == 0.0f;
}

bool RopeCollider::PushWithinBounds(const glm::vec3& point, float margin, glm::vec3& push) const {
  const glm::vec3 local = ToLocal(point);
  const glm::vec3 half = _half + margin;
  int axis = -1;
  float depth = 0.0f;
  for (int i = 0; i < 3; ++i) {
    const float inside = half[i] - std::abs(local[i]);
    if (inside <= 0.0f) return false;
    // The shallowest axis gives the smallest push. With half extents of 1 and local (0.9, 0, 0),
    // the depths are 0.1, 1 and 1, so the push is 0.1 along +x.
    if (axis < 0 || inside < depth) {
      axis = i;
      depth = inside;
    }
  }
  glm::vec3 localPush(0.0f);
  localPush[axis] = local[axis] >= 0.0f ? depth : -depth;
  push = ToWorldDirection(localPush);
  return true;
}

bool RopeCollider::SweepWithinBounds(const glm::vec3& from, const glm::vec3& to, float margin,
                                     glm::vec3& entry) const {
  const glm::vec3 a = ToLocal(from);
  const glm::vec3 b = ToLocal(to);
  const glm::vec3 half = _half + margin;
  const glm::vec3 d = b - a;
  float enter = 0.0f, leave = 1.0f;
  int enterAxis = -1;
  for (int i = 0; i < 3; ++i) {
    if (std::abs(d[i]) < 1e-12f) {
      if (std::abs(a[i]) >= half[i]) return false;  // parallel and outside this slab
      continue;
    }
    // Fractions of the path at which it crosses the two faces: a = -3, d = 4 and half = 1 give 0.5
    // and 1.
    float t0 = (-half[i] - a[i]) / d[i];
    float t1 = (half[i] - a[i]) / d[i];
    if (t0 > t1) std::swap(t0, t1);
    if (t0 > enter) {
      enter = t0;
      enterAxis = i;
    }
    leave = std::min(leave, t1);
    if (enter > leave) return false;
  }
  if (enterAxis < 0) return false;  // started inside: the push-out handles it
  glm::vec3 local = a + d * enter;
  // Set from the face itself, so rounding in a + d * enter cannot leave the point inside.
  local[enterAxis] = (a[enterAxis] >= 0.0f ? 1.0f : -1.0f) * (half[enterAxis] + 1e-4f);
  entry = _origin + ToWorldDirection(local);
  return true;
}

}  // namespace Engine
