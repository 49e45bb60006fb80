/*
 * Registers the joint with the scene's physics world while it is enabled, and asks that world for
 * a rebuild when a joint that has state is edited.
 */
#include "engine/physics/CharacterJoint.h"

#include "engine/core/Node.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/PhysicsWorldImpl.h"

namespace Engine {

namespace {
// Finds the world without creating one, unlike OnEnable, so callers test for null and skip the
// work if there is none.
PhysicsWorld* WorldOf(const Component& component) { return component.GetScene().FindSystem<PhysicsWorld>(); }
}  // namespace

CharacterJoint::~CharacterJoint() {
  if (_state)
    if (PhysicsWorld* world = WorldOf(*this)) world->Impl().UnregisterJoint(*this);
}

void CharacterJoint::SetConnectedBody(Rigidbody* body) {
  _connected = Weak<Rigidbody>(body);
  Refresh();
}

void CharacterJoint::Refresh() {
  _dirty = true;
  if (_state)
    if (PhysicsWorld* world = WorldOf(*this)) world->Impl().RebuildJoints();
}

void CharacterJoint::OnEnable() { GetScene().GetOrAddSystem<PhysicsWorld>().Impl().RegisterJoint(*this); }

void CharacterJoint::OnDisable() {
  if (PhysicsWorld* world = WorldOf(*this)) world->Impl().UnregisterJoint(*this);
}

}  // namespace Engine
