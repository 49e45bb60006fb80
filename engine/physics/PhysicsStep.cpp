// One fixed step: poses in, forces, Bullet's step, poses out, contacts.
#include <algorithm>

#include "engine/core/Node.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/PhysicsWorldImpl.h"

namespace Engine::detail {

namespace {

// Below these a node is taken as where the world last put it (float round trips through
// local transforms differ by a few ulps).
constexpr float kMovedDistance = 1e-5f;
// For unit quaternions |dot| is the cosine of half the angle between them, so this limit is a turn
// of about 0.0028 rad, or 0.16 degrees.
constexpr float kMovedDot = 1.0f - 1e-6f;

bool Moved(const glm::vec3& p0, const glm::quat& r0, const glm::vec3& p1, const glm::quat& r1) {
  const glm::vec3 d = p1 - p0;
  // q and -q are the same rotation, hence the absolute value.
  return glm::dot(d, d) > kMovedDistance * kMovedDistance || std::abs(glm::dot(r0, r1)) < kMovedDot;
}

}  // namespace

void PhysicsWorldImpl::Step(float delta) {
  if (delta <= 0.0f) return;
  // Counted before PushPoses, which stamps editedStep with this number; the dispatcher compares
  // that stamp with the same count during the step.
  ++stepCount;
  PushPoses();
  ApplyForces(delta);
  _world->stepSimulation(delta, 0, delta);  // exactly one substep of `delta`
  // Nodes get their new poses before Dispatch, so callbacks read where bodies ended up, not where
  // they started.
  WriteBack();
  GatherContacts();
  DiffContacts();
  Dispatch();
}

void PhysicsWorldImpl::PushPoses() {
  // Scale and layer changes first: they rebuild shapes or refresh broadphase pairs.
  for (auto& state : _colliders) {
    ColliderState& c = *state;
    const Node& node = c.owner->GetNode();
    // A mirrored node (scale -2) gets the same shape as one scaled by 2.
    const glm::vec3 scale = glm::abs(node.LossyScale());
    if (scale != c.scale) {
      // Stored first because RebuildColliderShape builds from c.scale.
      c.scale = scale;
      RebuildColliderShape(*c.owner);
    }
    if (c.object && c.info.layer != node.Layer()) {
      c.info.layer = node.Layer();
      _world->refreshBroadphaseProxy(c.object.get());
    }
  }
  for (auto& state : _bodies) {
    BodyState& b = *state;
    if (b.info.layer != b.owner->GetNode().Layer()) {
      b.info.layer = b.owner->GetNode().Layer();
      _world->refreshBroadphaseProxy(b.rigid.get());
    }
  }

  for (auto& state : _bodies) {
    BodyState& b = *state;
    btRigidBody& rigid = *b.rigid;
    const Node& node = b.owner->GetNode();
    const glm::vec3 pos = node.Position();
    const glm::quat rot = node.Rotation();
    if (rigid.isKinematicObject()) {
      // Bullet derives the kinematic velocity from the previous transform.
      rigid.setWorldTransform(btTransform(ToBt(rot), ToBt(pos)));
    } else if (Moved(b.writtenPos, b.writtenRot, pos, rot)) {
      // A script moved a dynamic body: teleport it.
      rigid.setWorldTransform(btTransform(ToBt(rot), ToBt(pos)));
      // A teleport moves both transforms and leaves the velocity alone. The kinematic branch must
      // not do this: the interpolation transform is the previous pose its velocity is measured
      // from.
      rigid.setInterpolationWorldTransform(rigid.getWorldTransform());
      rigid.activate(true);
    }
    b.writtenPos = pos;
    b.writtenRot = rot;

    if (b.children.empty()) continue;
    const glm::quat inverseRot = glm::inverse(rot);
    bool childMoved = false;
    for (ColliderState* c : b.children) {
      const Node& childNode = c->owner->GetNode();
      glm::vec3 relPos = c->owner->Center() * c->scale;
      glm::quat relRot(1.0f, 0.0f, 0.0f, 0.0f);
      if (&childNode != &node) {  // on the body's own node the offset is exact
        const glm::quat childRot = childNode.Rotation();
        // World pose into the body's unscaled frame: with the body at (10, 0, 0) turned 90 degrees
        // about Y and a child at (10, 0, -2) with no centre offset, relPos is (2, 0, 0).
        relPos = inverseRot * (childNode.Position() + childRot * relPos - pos);
        relRot = inverseRot * childRot;
      }
      // For a compound child lastPos and lastRot are relative to the body, so the body's own
      // motion does not count as a move here; for a standalone collider they hold the world pose.
      if (!Moved(c->lastPos, c->lastRot, relPos, relRot)) continue;
      c->lastPos = relPos;
      c->lastRot = relRot;
      // The false puts off the bounds update, done once after the loop however many children
      // moved.
      b.compound->updateChildTransform(c->childIndex, btTransform(ToBt(relRot), ToBt(relPos)), false);
      childMoved = true;
    }
    if (childMoved) {
      // Moving a child does not change the compound's revision, so without this stamp a kinematic
      // body standing still would keep its old contact points.
      b.info.editedStep = stepCount;
      b.compound->recalculateLocalAabb();
      rigid.activate(true);
    }
  }

  for (auto& state : _colliders) {
    ColliderState& c = *state;
    if (!c.object) continue;
    const Node& node = c.owner->GetNode();
    const glm::quat rot = node.Rotation();
    const glm::vec3 pos = node.Position() + rot * (c.owner->Center() * c.scale);
    if (!Moved(c.lastPos, c.lastRot, pos, rot)) continue;
    c.lastPos = pos;
    c.lastRot = rot;
    c.object->setWorldTransform(btTransform(ToBt(rot), ToBt(pos)));
    // The world does not refresh the bounds of sleeping objects, and static colliders are kept
    // asleep, so a moved one would otherwise be searched for at its old place.
    _world->updateSingleAabb(c.object.get());
  }
}

void PhysicsWorldImpl::ApplyForces(float delta) {
  for (auto& state : _bodies) {
    BodyState& b = *state;
    Rigidbody& body = *b.owner;
    btRigidBody& rigid = *b.rigid;
    if (rigid.isKinematicObject()) {
      b.preStepVelocity = glm::vec3(0.0f);
      // Dropped rather than kept, so pushes gathered while kinematic do not all land once the body
      // turns dynamic.
      body._pendingForce = body._pendingTorque = body._pendingImpulse = body._pendingAngularImpulse =
          glm::vec3(0);
      continue;
    }
    // Set velocities go in before impulses, which add to them: velocity 5 with an impulse of 4 on
    // mass 2 gives 7.
    if (body._velocitySet) {
      rigid.setLinearVelocity(ToBt(body._velocity));
      body._velocitySet = false;
      rigid.activate(true);
    }
    if (body._angularVelocitySet) {
      rigid.setAngularVelocity(ToBt(body._angularVelocity));
      body._angularVelocitySet = false;
      rigid.activate(true);
    }
    const bool pushed = body._pendingForce != glm::vec3(0) || body._pendingTorque != glm::vec3(0) ||
                        body._pendingImpulse != glm::vec3(0) || body._pendingAngularImpulse != glm::vec3(0);
    // Guarded so that a body nobody pushed can stay asleep.
    if (pushed) {
      rigid.activate(true);
      rigid.applyCentralForce(ToBt(body._pendingForce));
      rigid.applyTorque(ToBt(body._pendingTorque));
      rigid.applyCentralImpulse(ToBt(body._pendingImpulse));
      rigid.applyTorqueImpulse(ToBt(body._pendingAngularImpulse));
      body._pendingForce = body._pendingTorque = body._pendingImpulse = body._pendingAngularImpulse =
          glm::vec3(0);
    }
    if (rigid.isActive() && (body.Drag() > 0.0f || body.AngularDrag() > 0.0f)) {
      // Dividing keeps the factor between 0 and 1, so strong drag slows a body but cannot reverse
      // it: drag 100 at delta 0.02 leaves a third of the velocity. Impulses above are already
      // damped here; forces are not, as Bullet integrates them later.
      rigid.setLinearVelocity(rigid.getLinearVelocity() * (1.0f / (1.0f + body.Drag() * delta)));
      rigid.setAngularVelocity(rigid.getAngularVelocity() * (1.0f / (1.0f + body.AngularDrag() * delta)));
    }
    // Gravity and forces of this step are part of the impact.
    b.preStepVelocity = ToGlm(rigid.getLinearVelocity() +
                              (rigid.getTotalForce() * rigid.getInvMass() + rigid.getGravity()) * delta);
  }
}

void PhysicsWorldImpl::WriteBack() {
  // Parents before children (bodies are sorted by depth), so a limb's pose is not moved
  // again by its parent's write.
  for (auto& state : _bodies) {
    BodyState& b = *state;
    const btRigidBody& rigid = *b.rigid;
    // Kinematic bodies take their pose from the node, and a sleeping body has no new pose to
    // write.
    if (rigid.isKinematicObject() || !rigid.isActive()) continue;
    const btTransform& t = rigid.getWorldTransform();
    Node& node = b.owner->GetNode();
    node.SetPositionAndRotation(ToGlm(t.getOrigin()), ToGlm(t.getRotation()));
    // Read back from the node, not from Bullet, so that rounding through the parent's transform is
    // not taken for a script's move in the next PushPoses.
    b.writtenPos = node.Position();
    b.writtenRot = node.Rotation();
  }
}

}  // namespace Engine::detail
