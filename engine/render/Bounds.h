#pragma once
// Axis-aligned bounding box in whatever space its owner states (local for meshes, world for
// renderers).
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace Engine {

struct Bounds {
  glm::vec3 min{0.0f};
  glm::vec3 max{0.0f};

  glm::vec3 Center() const { return (min + max) * 0.5f; }
  glm::vec3 Size() const { return max - min; }
  glm::vec3 Extents() const { return (max - min) * 0.5f; }
  bool Contains(const glm::vec3& p) const {
    return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y && p.z <= max.z;
  }
  void Encapsulate(const glm::vec3& p);

  // The tight box around this box transformed by `m` (affine).
  Bounds Transformed(const glm::mat4& m) const;
};

}  // namespace Engine
