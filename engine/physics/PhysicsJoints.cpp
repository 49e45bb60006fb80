// Character joints: Bullet 6-DOF constraints built whenever both bodies are simulated.
#include <algorithm>

#include "engine/core/Node.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/PhysicsWorldImpl.h"

namespace Engine::detail {

// --- joints -------------------------------------------------------------------------------

void PhysicsWorldImpl::RegisterJoint(CharacterJoint& joint) {
  if (joint._state) return;
  auto state = std::make_unique<JointState>();
  state->owner = &joint;
  joint._state = state.get();
  _joints.push_back(std::move(state));
  // Runs over the whole list, yet finished joints whose bodies and settings are unchanged are
  // passed over. If either body is missing, the state waits for a later rebuild.
  RebuildJoints();
}

void PhysicsWorldImpl::UnregisterJoint(CharacterJoint& joint) {
  JointState* j = joint._state;
  if (!j) return;
  // The world holds a bare pointer to the constraint, so it must let go before the erase below
  // frees the state and the constraint with it.
  if (j->constraint) _world->removeConstraint(j->constraint.get());
  joint._state = nullptr;
  auto it = std::find_if(_joints.begin(), _joints.end(), [j](const auto& p) { return p.get() == j; });
  _joints.erase(it);
}

void PhysicsWorldImpl::RebuildJoints() {
  for (auto& joint : _joints) {
    JointState& j = *joint;
    const CharacterJoint& owner = *j.owner;
    Rigidbody* ownBody = owner.GetNode().Get<Rigidbody>();
    Rigidbody* connected = owner.ConnectedBody();
    BodyState* a = ownBody ? ownBody->_state : nullptr;
    BodyState* b = connected ? connected->_state : nullptr;
    // Keeps a constraint whose two bodies are the same and whose owner is not dirty; rebuilding it
    // would take the current pose as the new zero angle.
    if (j.constraint && a == j.a && b == j.b && !owner._dirty) continue;
    if (j.constraint) {
      _world->removeConstraint(j.constraint.get());
      j.constraint.reset();
    }
    j.a = j.b = nullptr;
    // The dirty flag stays set when a body is absent or both ends are the same one.
    if (!a || !b || a == b) continue;
    j.owner->_dirty = false;

    // The joint frame in world space: x = twist axis, y = first swing axis.
    const Node& node = owner.GetNode();
    const glm::quat nodeRot = node.Rotation();
    const glm::vec3 anchor = node.TransformPoint(owner.anchor);
    glm::vec3 x = glm::normalize(nodeRot * owner.axis);
    glm::vec3 y = nodeRot * owner.swingAxis;
    // Drops the part of y along x: x = (1,0,0) and y = (1,1,0) leave (0,1,0). A swing axis
    // parallel to x leaves almost nothing, so a world axis well away from x steps in.
    y = y - x * glm::dot(x, y);
    if (glm::length(y) < 1e-5f) y = std::abs(x.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    y = glm::normalize(y - x * glm::dot(x, y));
    const glm::vec3 z = glm::cross(x, y);
    btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
    const btTransform jointWorld(basis, ToBt(anchor));
    // Both frames come from one world frame, so they coincide at build time and the angular limits
    // are measured from that pose.
    const btTransform frameA = a->rigid->getWorldTransform().inverse() * jointWorld;
    const btTransform frameB = b->rigid->getWorldTransform().inverse() * jointWorld;

    auto constraint = std::make_unique<btGeneric6DofSpring2Constraint>(*a->rigid, *b->rigid, frameA, frameB);
    constraint->setLinearLowerLimit(btVector3(0, 0, 0));
    constraint->setLinearUpperLimit(btVector3(0, 0, 0));
    const float toRad = 3.14159265f / 180.0f;
    // Sorted because Bullet treats a lower limit above the upper one as a free axis: 20 and -70
    // become -70 to 20.
    const float low = std::min(owner.lowTwistLimit, owner.highTwistLimit) * toRad;
    const float high = std::max(owner.lowTwistLimit, owner.highTwistLimit) * toRad;
    // Bullet's XYZ order limits the middle axis to ±90°.
    const float swing1 = std::min(std::abs(owner.swing1Limit), 89.0f) * toRad;
    const float swing2 = std::abs(owner.swing2Limit) * toRad;
    constraint->setAngularLowerLimit(btVector3(low, -swing1, -swing2));
    constraint->setAngularUpperLimit(btVector3(high, swing1, swing2));
    _world->addConstraint(constraint.get(), true);  // linked limbs never collide
    j.constraint = std::move(constraint);
    j.a = a;
    j.b = b;
  }
}

}  // namespace Engine::detail
