#pragma once
// What a solid contact callback receives, seen from the receiving side.
#include <array>
#include <cstdint>
#include <string_view>

#include <glm/vec3.hpp>

namespace Engine {

class Collider;
class Node;
class Rigidbody;

struct ContactPoint {
  glm::vec3 point{0.0f};    // world position, between the two surfaces
  glm::vec3 normal{0.0f};   // unit, from the other collider towards this side
  float separation = 0.0f;  // world units; negative while penetrating
};

struct Collision {
  static constexpr int kMaxContacts = 4;

  Collider* collider = nullptr;      // the other side; never null
  Rigidbody* rigidbody = nullptr;    // the other side's body, null for a static collider
  glm::vec3 relativeVelocity{0.0f};  // other body's velocity minus this side's, m/s
  glm::vec3 impulse{0.0f};           // total impulse the solver applied on this side this step, N·s
  std::array<ContactPoint, kMaxContacts> contacts{};
  int contactCount = 0;  // 0 in an exit callback

  // The other side's node (the collider's own node).
  Node& GetNode() const;
  // The other side's node carries `tag` ("Obstacle", "Booster", ...).
  bool CompareTag(std::string_view tag) const;
  const ContactPoint& GetContact(int index) const { return contacts[index]; }
};

}  // namespace Engine
