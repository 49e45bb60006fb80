// Bodies: registration, the compound of their solid colliders, mass and flags.
#include <algorithm>

#include "engine/core/Node.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/PhysicsWorldImpl.h"

namespace Engine::detail {

// --- bodies -------------------------------------------------------------------------------

void PhysicsWorldImpl::RegisterBody(Rigidbody& body) {
  // A second registration of the same body does nothing.
  if (body._state) return;
  auto state = std::make_unique<BodyState>();
  BodyState& b = *state;
  b.owner = &body;
  b.serial = _nextSerial++;
  b.depth = DepthOf(body.GetNode());
  b.info.body = &b;
  b.info.layer = body.GetNode().Layer();
  // Mass 0 and the empty shape are placeholders that RebuildBody replaces below. There is no
  // motion state, so poses are copied to and from the body explicitly.
  btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, &b.empty);
  b.rigid = std::make_unique<btRigidBody>(info);
  // Resolve in PhysicsContacts.cpp casts this pointer back to ObjectInfo to get from a Bullet
  // object to its collider, so it must keep pointing at that type.
  b.rigid->setUserPointer(&b.info);
  body._state = &b;
  // `b` stays valid through the move and the sort: only the owning pointer changes place, not the
  // BodyState.
  _bodies.push_back(std::move(state));
  SortBodies();

  // Adopt colliders already in the simulation that now belong to this body.
  std::vector<Collider*> found;
  body.GetNode().GetAllInChildren<Collider>(found);
  for (Collider* collider : found) {
    ColliderState* c = collider->_state;
    // A collider further down with a nearer body of its own is skipped.
    if (!c || collider->AttachedRigidbody() != &body) continue;
    if (c->body) {
      auto& list = c->body->colliders;
      list.erase(std::find(list.begin(), list.end(), c));
      BodyState* old = c->body;
      c->body = nullptr;
      // The old body's compound still contains this collider's shape, so it is rebuilt without it
      // before the new body takes the collider over.
      RebuildBody(*old);
    }
    c->body = &b;
    b.colliders.push_back(c);
  }
  // Child order in the compound then follows collider serials, whatever order the node tree was
  // walked in.
  std::sort(b.colliders.begin(), b.colliders.end(),
            [](const ColliderState* x, const ColliderState* y) { return x->serial < y->serial; });
  RebuildBody(b);
  RebuildJoints();
}

void PhysicsWorldImpl::UnregisterBody(Rigidbody& body) {
  BodyState* b = body._state;
  if (!b) return;
  for (auto& joint : _joints) {
    if (joint->a != b && joint->b != b) continue;
    // Constraints go before the body, because a Bullet constraint holds references to both of its
    // rigid bodies. The joint record stays, with both ends cleared even if only one body is
    // leaving.
    _world->removeConstraint(joint->constraint.get());
    joint->constraint.reset();
    joint->a = joint->b = nullptr;
  }
  if (b->rigid->isInWorld()) _world->removeRigidBody(b->rigid.get());
  body._state = nullptr;
  // Its colliders stay in the simulation as static ones.
  for (ColliderState* c : b->colliders) {
    c->body = nullptr;
    c->childIndex = -1;
    MakeStandalone(*c);
  }
  b->colliders.clear();
  auto it = std::find_if(_bodies.begin(), _bodies.end(), [b](const auto& p) { return p.get() == b; });
  // Destroys the BodyState with its rigid body and compound, so it comes last, once no collider or
  // joint refers to them.
  _bodies.erase(it);
}

void PhysicsWorldImpl::RebuildBody(BodyState& b) {
  btRigidBody& rigid = *b.rigid;
  // Shape, mass and flags change while the body is out of the world; adding it again at the end
  // gives Bullet a fresh broadphase entry that matches them.
  if (rigid.isInWorld()) _world->removeRigidBody(&rigid);

  const Node& node = b.owner->GetNode();
  const glm::vec3 bodyPos = node.Position();
  const glm::quat bodyRot = node.Rotation();
  const glm::quat inverseRot = glm::inverse(bodyRot);

  auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.colliders.size()));
  b.children.clear();
  for (ColliderState* c : b.colliders) {
    c->info.body = &b;
    // A trigger stays linked to the body but gets its own object, so it adds neither shape nor
    // inertia to the compound.
    if (c->owner->IsTrigger()) {
      MakeStandalone(*c);
      continue;
    }
    DropStandalone(*c);
    if (&c->owner->GetNode() == &node) {
      c->lastPos = c->owner->Center() * c->scale;
      c->lastRot = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    } else {
      glm::vec3 pos;
      glm::quat rot;
      WorldPose(*c->owner, c->scale, pos, rot);
      // World pose expressed in the body's frame. With the body at (10, 0, 0) turned 90 degrees
      // about Y, a collider at (10, 0, 2) is offset by (0, 0, 2), which becomes (-2, 0, 0).
      c->lastPos = inverseRot * (pos - bodyPos);
      c->lastRot = inverseRot * rot;
    }
    // Must equal the index addChildShape gives, since Resolve looks contacts up by it. Skipped
    // triggers take no index: solid, trigger, solid yields 0 and 1.
    c->childIndex = static_cast<int>(b.children.size());
    compound->addChildShape(MakeTransform(c->lastPos, c->lastRot), c->shape.get());
    b.children.push_back(c);
  }
  rigid.setCollisionShape(b.children.empty() ? static_cast<btCollisionShape*>(&b.empty) : compound.get());
  b.compound = std::move(compound);  // after the swap: the old compound is no longer referenced

  rigid.setWorldTransform(MakeTransform(bodyPos, bodyRot));
  rigid.setInterpolationWorldTransform(rigid.getWorldTransform());
  b.writtenPos = bodyPos;
  b.writtenRot = bodyRot;
  ApplyBodyFlags(b);
  _world->addRigidBody(&rigid, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  // Set after ApplyBodyFlags because Bullet turns this acceleration into a force using the mass.
  rigid.setGravity(b.owner->UseGravity() && !b.owner->IsKinematic() ? ToBt(gravity) : btVector3(0, 0, 0));
}

void PhysicsWorldImpl::ApplyBodyFlags(BodyState& b) {
  btRigidBody& rigid = *b.rigid;
  const Rigidbody& body = *b.owner;
  // Both bits are cleared first because setMassProps with mass 0 also marks a body static, which
  // would otherwise outlast a kinematic phase.
  int flags = rigid.getCollisionFlags() &
              ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  // Stops Bullet from giving the body the world's gravity when it is added, which would override
  // UseGravity.
  rigid.setFlags(rigid.getFlags() | BT_DISABLE_WORLD_GRAVITY);
  rigid.setDamping(0.0f, 0.0f);  // drag is applied by the world, per second
  if (body.IsKinematic()) {
    rigid.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    rigid.setMassProps(0.0f, btVector3(0, 0, 0));
    rigid.setLinearVelocity(btVector3(0, 0, 0));
    rigid.setAngularVelocity(btVector3(0, 0, 0));
    rigid.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    rigid.setCollisionFlags(flags);
    btVector3 inertia(0, 0, 0);
    if (!b.children.empty())
      rigid.getCollisionShape()->calculateLocalInertia(body.Mass(), inertia);
    else
      inertia = btVector3(1, 1, 1) * (0.4f * body.Mass() * 0.25f);  // a 0.5 m sphere
    rigid.setMassProps(body.Mass(), inertia);
    rigid.updateInertiaTensor();
    // Forced because setActivationState does not leave DISABLE_DEACTIVATION, the state a kinematic
    // phase sets.
    rigid.forceActivationState(ACTIVE_TAG);
    rigid.setDeactivationTime(0.0f);
  }
  const std::uint8_t frozen = body.Constraints();
  rigid.setLinearFactor(btVector3(frozen & kFreezePositionX ? 0 : 1, frozen & kFreezePositionY ? 0 : 1,
                                  frozen & kFreezePositionZ ? 0 : 1));
  rigid.setAngularFactor(btVector3(frozen & kFreezeRotationX ? 0 : 1, frozen & kFreezeRotationY ? 0 : 1,
                                   frozen & kFreezeRotationZ ? 0 : 1));
}

void PhysicsWorldImpl::RefreshBodyProperties(Rigidbody& body) {
  if (!body._state) return;
  BodyState& b = *body._state;
  // Read before RebuildBody overwrites the flag. A body turning dynamic starts at rest unless a
  // velocity was set explicitly.
  const bool wasKinematic = b.rigid->isKinematicObject();
  RebuildBody(b);
  if (wasKinematic && !body.IsKinematic() && !body._velocitySet) {
    b.rigid->setLinearVelocity(btVector3(0, 0, 0));
    b.rigid->setAngularVelocity(btVector3(0, 0, 0));
  }
}

// Orders bodies by depth, shallower first, with the serial settling ties so the order is the same
// on each run of the sort.
void PhysicsWorldImpl::SortBodies() {
  std::sort(_bodies.begin(), _bodies.end(), [](const auto& x, const auto& y) {
    return x->depth != y->depth ? x->depth < y->depth : x->serial < y->serial;
  });
}

void PhysicsWorldImpl::ApplyGravity() {
  _world->setGravity(ToBt(gravity));
  // Setting the world's gravity skips these bodies because of BT_DISABLE_WORLD_GRAVITY, so each
  // one that uses gravity is updated by hand.
  for (auto& b : _bodies)
    if (!b->owner->IsKinematic() && b->owner->UseGravity()) b->rigid->setGravity(ToBt(gravity));
}

void PhysicsWorldImpl::RefreshPairs() {
  for (auto& c : _colliders)
    if (c->object) _world->refreshBroadphaseProxy(c->object.get());
  for (auto& b : _bodies) _world->refreshBroadphaseProxy(b->rigid.get());
}

}  // namespace Engine::detail
