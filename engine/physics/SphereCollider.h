#pragma once
#include "engine/physics/Collider.h"

namespace Engine {

// A sphere of `radius` (local units) around Center(); a non-uniform scale uses its largest
// axis, so the sphere stays a sphere.
class SphereCollider : public Collider {
 public:
  SphereCollider() : Collider(ColliderShape::Sphere) {}

  float Radius() const { return _radius; }
  void SetRadius(float radius);

  // Authored fields (PhysicsAssets.cpp).
  void ReadFields(Assets::FieldReader& fields);

 protected:
  glm::vec3 ClosestLocal(const glm::vec3& local, const glm::vec3& scale) const override;

 private:
  float _radius = 0.5f;
};

}  // namespace Engine
