#pragma once
// A range of 3-vectors: `min` and `max` (world positions where the building uses it: the
// basement's win point and the roof's start point). No ordering is enforced.
#include <glm/vec3.hpp>

namespace Engine::Assets {
class FieldReader;
}

namespace Others {

struct Vector3Bounds {
  glm::vec3 min{0.0f};
  glm::vec3 max{0.0f};

  // Authored as { "min": [x, y, z], "max": [x, y, z] }; a missing key keeps the zero vector.
  void ReadFields(Engine::Assets::FieldReader& fields);
};

}  // namespace Others
