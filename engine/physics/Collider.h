#pragma once
// Base of the shapes the physics world collides. A collider on a node with a Rigidbody (or
// under one, on a descendant without a nearer body) moves with that body; one without a body
// is static. Disabling the component or deactivating its node takes it out of the simulation
// and drops its contacts without exit callbacks; enabling it again while it overlaps gives
// new enter callbacks. Sizes are in the node's local units and scale with its lossy scale.
#include <cstdint>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"

namespace Engine::Assets {
class FieldReader;
}

namespace Engine {

class PhysicsWorld;
class Rigidbody;
namespace detail {
struct ColliderState;
class PhysicsWorldImpl;
}  // namespace detail

enum class ColliderShape : std::uint8_t { Box, Sphere, Capsule };

class Collider : public Component {
 public:
  ~Collider() override;

  ColliderShape Shape() const { return _shape; }

  // A trigger reports overlaps (OnTrigger*) and pushes nothing.
  bool IsTrigger() const { return _isTrigger; }
  void SetTrigger(bool isTrigger);

  // Offset of the shape from the node's origin, in the node's local space.
  const glm::vec3& Center() const { return _center; }
  void SetCenter(const glm::vec3& center);

  // The body this collider moves with: its own node's, else the nearest ancestor's.
  Rigidbody* AttachedRigidbody() const;
  // In the physics world now (enabled, node active in the hierarchy).
  bool IsInSimulation() const { return _state != nullptr; }

  // World-space point of the shape closest to `point`; `point` itself when it is inside.
  glm::vec3 ClosestPoint(const glm::vec3& point) const;
  // World-space centre of the shape (node pose applied to Center()).
  glm::vec3 WorldCenter() const;

  void OnEnable() override;
  void OnDisable() override;

 protected:
  // The fields every shape has: enabled, isTrigger, center (PhysicsAssets.cpp).
  void ReadColliderFields(Assets::FieldReader& fields);
  explicit Collider(ColliderShape shape) : _shape(shape) {}
  // Size parameters changed: the world rebuilds the shape before the next step.
  void MarkShapeDirty();
  // ClosestPoint in the shape's frame: origin at the world centre, axes rotated with the
  // node, world units; `scale` is the node's absolute lossy scale. Returns `local` itself
  // (bit for bit) when it is inside.
  virtual glm::vec3 ClosestLocal(const glm::vec3& local, const glm::vec3& scale) const = 0;

 private:
  friend class detail::PhysicsWorldImpl;

  ColliderShape _shape;
  bool _isTrigger = false;
  glm::vec3 _center{0.0f};
  detail::ColliderState* _state = nullptr;  // owned by the world while simulated
  PhysicsWorld* _world = nullptr;
};

}  // namespace Engine
