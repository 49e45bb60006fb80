/*
 * Links a collider to its scene's physics world and answers position queries from the node's
 * transform. OnEnable caches the world that the later calls use, and setters pass real changes on
 * through MarkShapeDirty. ClosestPoint handles position and rotation, leaving the shape to
 * ClosestLocal.
 */
#include "engine/physics/Collider.h"

#include "engine/core/Node.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/PhysicsWorldImpl.h"

namespace Engine {

Collider::~Collider() {
  if (_state && _world) _world->Impl().UnregisterCollider(*this);
}

void Collider::OnEnable() {
  _world = &GetScene().GetOrAddSystem<PhysicsWorld>();
  _world->Impl().RegisterCollider(*this);
}

void Collider::OnDisable() {
  if (_world) _world->Impl().UnregisterCollider(*this);
}

void Collider::SetTrigger(bool isTrigger) {
  if (_isTrigger == isTrigger) return;
  _isTrigger = isTrigger;
  MarkShapeDirty();
}

void Collider::SetCenter(const glm::vec3& center) {
  if (_center == center) return;
  _center = center;
  MarkShapeDirty();  // a compound child moves; a standalone object follows at the next step
}

void Collider::MarkShapeDirty() {
  // Without a state there is no shape to rebuild, and the setters just store their value.
  if (_state && _world) _world->Impl().RebuildColliderShape(*this);
}

Rigidbody* Collider::AttachedRigidbody() const { return GetNode().GetInParent<Rigidbody>(); }

glm::vec3 Collider::WorldCenter() const {
  const Node& node = GetNode();
  // The absolute scale keeps the offset on the same side when a node is mirrored; ClosestPoint
  // computes the centre the same way.
  return node.Position() + node.Rotation() * (_center * glm::abs(node.LossyScale()));
}

glm::vec3 Collider::ClosestPoint(const glm::vec3& point) const {
  const Node& node = GetNode();
  const glm::vec3 scale = glm::abs(node.LossyScale());
  const glm::quat rotation = node.Rotation();
  const glm::vec3 center = node.Position() + rotation * (_center * scale);
  // Only position and rotation are undone, so `local` stays in world units and ClosestLocal needs
  // the scale to size the shape.
  const glm::vec3 local = glm::inverse(rotation) * (point - center);
  const glm::vec3 closest = ClosestLocal(local, scale);
  if (closest == local) return point;  // inside: exactly the point, no round trip
  return center + rotation * closest;
}

Node& Collision::GetNode() const { return collider->GetNode(); }
bool Collision::CompareTag(std::string_view tag) const { return collider->GetNode().CompareTag(tag); }

}  // namespace Engine
