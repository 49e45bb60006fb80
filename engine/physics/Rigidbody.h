#pragma once
// A physics body on a node. Dynamic bodies are moved by the world and write their pose back
// to the node after every fixed step; kinematic bodies follow their node (scripts move them)
// and push other bodies without being pushed. The body's colliders are those on its node and
// on descendants without a nearer body. The centre of mass is the node's origin.
#include <cstdint>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"

namespace Engine::Assets {
class FieldReader;
}

namespace Engine {

class PhysicsWorld;
namespace detail {
struct BodyState;
class PhysicsWorldImpl;
}  // namespace detail

// How AddForce reads its vector (m = mass, h = fixed step): Force: Δv = F·h/m;
// Acceleration: Δv = F·h; Impulse: Δv = F/m; VelocityChange: Δv = F. All take effect at the
// next simulation step.
enum class ForceMode : std::uint8_t { Force, Acceleration, Impulse, VelocityChange };

// Axes locked in world space.
enum RigidbodyConstraints : std::uint8_t {
  kFreezeNone = 0,
  kFreezePositionX = 1 << 0,
  kFreezePositionY = 1 << 1,
  kFreezePositionZ = 1 << 2,
  kFreezeRotationX = 1 << 3,
  kFreezeRotationY = 1 << 4,
  kFreezeRotationZ = 1 << 5,
  kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
  kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
};

class Rigidbody : public Component {
 public:
  ~Rigidbody() override;

  float Mass() const { return _mass; }  // kg, > 0
  void SetMass(float mass);

  bool IsKinematic() const { return _isKinematic; }
  void SetKinematic(bool isKinematic);

  bool UseGravity() const { return _useGravity; }
  void SetUseGravity(bool useGravity);

  // Linear damping per second: each step v *= 1 / (1 + drag·h).
  float Drag() const { return _drag; }
  void SetDrag(float drag) { _drag = drag < 0.0f ? 0.0f : drag; }
  float AngularDrag() const { return _angularDrag; }
  void SetAngularDrag(float drag) { _angularDrag = drag < 0.0f ? 0.0f : drag; }

  std::uint8_t Constraints() const { return _constraints; }
  void SetConstraints(std::uint8_t constraints);

  // m/s, world space. Setting it on a dynamic body takes effect at once; a kinematic body
  // reports the velocity of its scripted motion over the last step.
  glm::vec3 Velocity() const;
  void SetVelocity(const glm::vec3& velocity);
  // rad/s, world space.
  glm::vec3 AngularVelocity() const;
  void SetAngularVelocity(const glm::vec3& angularVelocity);

  // Applied at the next step; kinematic or inactive bodies ignore forces.
  void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
  // At a world point: adds the torque (point - centre of mass) × force.
  void AddForceAtPosition(const glm::vec3& force, const glm::vec3& position,
                          ForceMode mode = ForceMode::Force);
  void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);
  // Pushes the body away from `position`: the nearest point P of its colliders (the centre of
  // mass when `position` is inside it or it has no collider in the simulation) gets
  // force·k along normalize(P - (position - upwardsModifier·up)), k = 1 - |P - position| /
  // radius (1 when radius is 0); nothing beyond the radius.
  void AddExplosionForce(float force, const glm::vec3& position, float radius, float upwardsModifier = 0.0f,
                         ForceMode mode = ForceMode::Force);

  // The world centre of mass (the node's position).
  glm::vec3 WorldCenterOfMass() const;
  bool IsInSimulation() const { return _state != nullptr; }
  // Sleeping bodies skip integration until something touches them.
  bool IsSleeping() const;
  void WakeUp();

  // Authored fields (PhysicsAssets.cpp).
  void ReadFields(Assets::FieldReader& fields);

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class detail::PhysicsWorldImpl;

  float _mass = 1.0f;
  float _drag = 0.0f;
  float _angularDrag = 0.05f;
  bool _isKinematic = false;
  bool _useGravity = true;
  std::uint8_t _constraints = kFreezeNone;

  // Accumulated until the next step (world space).
  glm::vec3 _pendingForce{0.0f};           // N
  glm::vec3 _pendingTorque{0.0f};          // N·m
  glm::vec3 _pendingImpulse{0.0f};         // N·s
  glm::vec3 _pendingAngularImpulse{0.0f};  // N·m·s
  // Velocities set while the body is not dynamic in the world yet; applied at the next step.
  glm::vec3 _velocity{0.0f};
  glm::vec3 _angularVelocity{0.0f};
  bool _velocitySet = false;
  bool _angularVelocitySet = false;

  detail::BodyState* _state = nullptr;  // owned by the world while simulated
  PhysicsWorld* _world = nullptr;
};

}  // namespace Engine
