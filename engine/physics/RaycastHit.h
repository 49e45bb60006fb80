#pragma once
#include <glm/vec3.hpp>

namespace Engine {

class Collider;
class Rigidbody;

// The first thing a ray or sweep met.
struct RaycastHit {
  glm::vec3 point{0.0f};   // world position on the surface
  glm::vec3 normal{0.0f};  // unit surface normal at the point
  float distance = 0.0f;   // along the direction from the origin (a sweep: travel of the centre)
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;  // the collider's body, null when static
};

}  // namespace Engine
