#include "engine/render/Bounds.h"

#include <cmath>

#include <glm/common.hpp>

namespace Engine {

void Bounds::Encapsulate(const glm::vec3& p) {
  min = glm::min(min, p);
  max = glm::max(max, p);
}

Bounds Bounds::Transformed(const glm::mat4& m) const {
  // Arvo: the new extent on each axis is the sum of |m_ij| times the old extents.
  const glm::vec3 center = Center();
  const glm::vec3 extents = Extents();
  const glm::vec3 newCenter = glm::vec3(m * glm::vec4(center, 1.0f));
  glm::vec3 newExtents(0.0f);
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) newExtents[row] += std::fabs(m[col][row]) * extents[col];
  return Bounds{newCenter - newExtents, newCenter + newExtents};
}

}  // namespace Engine
