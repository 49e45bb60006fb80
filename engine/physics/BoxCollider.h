#pragma once
#include "engine/physics/Collider.h"

namespace Engine {

// An oriented box, `size` (full edge lengths, local units) around Center().
class BoxCollider : public Collider {
 public:
  BoxCollider() : Collider(ColliderShape::Box) {}

  const glm::vec3& Size() const { return _size; }
  void SetSize(const glm::vec3& size);

  // Authored fields (PhysicsAssets.cpp).
  void ReadFields(Assets::FieldReader& fields);

 protected:
  glm::vec3 ClosestLocal(const glm::vec3& local, const glm::vec3& scale) const override;

 private:
  glm::vec3 _size{1.0f};
};

}  // namespace Engine
