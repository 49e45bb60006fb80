#pragma once
#include "engine/physics/Collider.h"

namespace Engine {

// A capsule around Center() along local axis `direction` (0 = X, 1 = Y, 2 = Z). `height` is
// the full length, caps included; a height below twice the radius makes it a sphere. The
// radius scales with the larger of the two other axes, the height with the capsule's axis.
class CapsuleCollider : public Collider {
 public:
  CapsuleCollider() : Collider(ColliderShape::Capsule) {}

  float Radius() const { return _radius; }
  void SetRadius(float radius);
  float Height() const { return _height; }
  void SetHeight(float height);
  int Direction() const { return _direction; }
  void SetDirection(int axis);

  // Scaled world-unit radius and half distance between the cap centres.
  float ScaledRadius(const glm::vec3& scale) const;
  float ScaledHalfSegment(const glm::vec3& scale) const;

  // Authored fields (PhysicsAssets.cpp).
  void ReadFields(Assets::FieldReader& fields);

 protected:
  glm::vec3 ClosestLocal(const glm::vec3& local, const glm::vec3& scale) const override;

 private:
  float _radius = 0.5f;
  float _height = 2.0f;
  int _direction = 1;
};

}  // namespace Engine
