#pragma once
// An oriented box ropes cannot enter: `size` (local units, scaled by the node) around
// `center`, posed by its node. Particles are pushed out, segments are kept off its edges,
// and fast particles are stopped where they would enter.
#include <algorithm>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"

namespace Engine::Assets {
class FieldReader;
}

namespace Engine {

class RopeCollider : public Component {
 public:
  glm::vec3 center{0.0f};
  glm::vec3 size{1.0f};

  // World frame of the box for this frame: origin, rotation, half extents (world units).
  void Refresh();
  const glm::vec3& Origin() const { return _origin; }
  const glm::quat& Orientation() const { return _rotation; }
  const glm::vec3& HalfExtents() const { return _half; }
  // World axis-aligned bounds of the box (after Refresh).
  const glm::vec3& BoundsMin() const { return _boundsMin; }
  const glm::vec3& BoundsMax() const { return _boundsMax; }

  // If `point` is within `margin` of the box or inside it, the smallest push that puts it
  // `margin` outside; returns false (push untouched) otherwise. The first test, against the
  // world bounds, rejects almost every call; it is inline for that reason.
  bool Push(const glm::vec3& point, float margin, glm::vec3& push) const {
    for (int i = 0; i < 3; ++i)
      if (point[i] <= _boundsMin[i] - margin || point[i] >= _boundsMax[i] + margin) return false;
    return PushWithinBounds(point, margin, push);
  }
  // Whether the world box [low, high] comes within `margin` of the collider's bounds.
  bool Overlaps(const glm::vec3& low, const glm::vec3& high, float margin) const {
    for (int i = 0; i < 3; ++i)
      if (high[i] <= _boundsMin[i] - margin || low[i] >= _boundsMax[i] + margin) return false;
    return true;
  }
  // Where the path from `from` to `to` enters the box grown by `margin`, if it does and
  // `from` is outside: the entry point moved back a hair along the face normal.
  bool Sweep(const glm::vec3& from, const glm::vec3& to, float margin, glm::vec3& entry) const {
    for (int i = 0; i < 3; ++i) {
      if (std::max(from[i], to[i]) <= _boundsMin[i] - margin) return false;
      if (std::min(from[i], to[i]) >= _boundsMax[i] + margin) return false;
    }
    return SweepWithinBounds(from, to, margin, entry);
  }

  // Push and Sweep past their bounds test, for callers that made it themselves.
  bool PushWithinBounds(const glm::vec3& point, float margin, glm::vec3& push) const;
  bool SweepWithinBounds(const glm::vec3& from, const glm::vec3& to, float margin, glm::vec3& entry) const;

  // Authored fields (RopeAssets.cpp).
  void ReadFields(Assets::FieldReader& fields);

  void OnEnable() override;
  void OnDisable() override;

 private:
  glm::vec3 _origin{0.0f};
  glm::quat _rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::quat _inverse{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 _half{0.5f};
  glm::vec3 _boundsMin{0.0f}, _boundsMax{0.0f};  // world AABB: a cheap first rejection
  bool _unrotated = true;  // the rotation is the identity: local = world - origin, exactly

  glm::vec3 ToLocal(const glm::vec3& world) const {
    return _unrotated ? world - _origin : _inverse * (world - _origin);
  }
  glm::vec3 ToWorldDirection(const glm::vec3& local) const { return _unrotated ? local : _rotation * local; }
};

}  // namespace Engine
