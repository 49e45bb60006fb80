#include "engine/physics/detail/PhysicsWorldImpl.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace Engine::detail {

namespace {

const ObjectInfo* InfoOf(const btCollisionObject* object) {
  return static_cast<const ObjectInfo*>(object->getUserPointer());
}

// Bullet skips static-vs-kinematic and kinematic-vs-kinematic pairs; we need them for
// contact reports (the solver still ignores pairs with no dynamic side).
class Dispatcher : public btCollisionDispatcher {
 public:
  static bool Awake(const btCollisionObject* object) {
    const ObjectInfo* info = InfoOf(object);
    return info && info->body && object->isActive();
  }
  using btCollisionDispatcher::btCollisionDispatcher;
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
    // A sleeping body against a static collider keeps its old manifold (contacts stay) and
    // costs nothing; static colliders never count as awake.
    if (!Awake(a) && !Awake(b)) return false;
    return a->checkCollideWith(b) && b->checkCollideWith(a);
  }
};

// Layer matrix and the pair rules: at least one side has a body, never a body with itself.
class Filter : public btOverlapFilterCallback {
 public:
  explicit Filter(const PhysicsWorldImpl& world) : _world(world) {}
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    const ObjectInfo* a = InfoOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
    const ObjectInfo* b = InfoOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
    if (!a || !b) return true;  // the query object
    if (!a->body && !b->body) return false;
    if (a->body == b->body) return false;
    return _world.LayersCollide(a->layer, b->layer);
  }

 private:
  const PhysicsWorldImpl& _world;
};

int DepthOf(const Node& node) {
  int depth = 0;
  for (const Node* n = node.Parent(); n; n = n->Parent()) ++depth;
  return depth;
}

// The collider's world pose (node pose with the scaled centre applied).
void WorldPose(const Collider& collider, const glm::vec3& scale, glm::vec3& position, glm::quat& rotation) {
  const Node& node = collider.GetNode();
  rotation = node.Rotation();
  position = node.Position() + rotation * (collider.Center() * scale);
}

btTransform MakeTransform(const glm::vec3& position, const glm::quat& rotation) {
  return btTransform(ToBt(rotation), ToBt(position));
}

}  // namespace

PhysicsWorldImpl::PhysicsWorldImpl(Scene& scene) : _scene(scene) {
  std::fill(std::begin(layerMatrix), std::end(layerMatrix), 0xFFFFFFFFu);
  _configuration = std::make_unique<btDefaultCollisionConfiguration>();
  _dispatcher = std::make_unique<Dispatcher>(_configuration.get());
  _broadphase = std::make_unique<btDbvtBroadphase>();
  _solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  _world = std::make_unique<btDiscreteDynamicsWorld>(_dispatcher.get(), _broadphase.get(), _solver.get(),
                                                     _configuration.get());
  _world->setGravity(ToBt(gravity));
  // Moved static colliders update their bounds themselves (PushPoses); sleeping bodies keep theirs.
  _world->setForceUpdateAllAabbs(false);
  _filter = std::make_unique<Filter>(*this);
  _world->getPairCache()->setOverlapFilterCallback(_filter.get());
  _querySphere = std::make_unique<btSphereShape>(1.0f);
  _queryObject = std::make_unique<btCollisionObject>();
  _queryObject->setCollisionShape(_querySphere.get());
  // Steady-state buffers; they only grow when a scene has more contacts than ever before.
  _points.reserve(1024);
  _current.reserve(512);
  _previous.reserve(512);
  _events.reserve(512);
}

PhysicsWorldImpl::~PhysicsWorldImpl() {
  // Components normally unregister in OnDisable before the scene drops its systems; clear
  // whatever is left so Bullet never sees a dangling object.
  for (auto& joint : _joints) {
    if (joint->constraint) _world->removeConstraint(joint->constraint.get());
    joint->owner->_state = nullptr;
  }
  for (auto& body : _bodies) {
    if (body->rigid) _world->removeRigidBody(body->rigid.get());
    body->owner->_state = nullptr;
  }
  for (auto& collider : _colliders) {
    if (collider->object) _world->removeCollisionObject(collider->object.get());
    collider->owner->_state = nullptr;
  }
}

bool PhysicsWorldImpl::LayersCollide(int a, int b) const {
  if (a < 0 || a >= 32 || b < 0 || b >= 32) return true;
  return (layerMatrix[a] >> b) & 1u;
}

// --- shapes -------------------------------------------------------------------------------

std::unique_ptr<btCollisionShape> PhysicsWorldImpl::BuildShape(const Collider& collider,
                                                               const glm::vec3& scale) const {
  switch (collider.Shape()) {
    case ColliderShape::Box: {
      const glm::vec3 half = glm::max(static_cast<const BoxCollider&>(collider).Size() * scale * 0.5f, 1e-4f);
      auto box = std::make_unique<btBoxShape>(ToBt(half));
      // Keep the margin inside small boxes so thin shapes stay the size authored.
      box->setMargin(std::min(0.04f, 0.5f * std::min({half.x, half.y, half.z})));
      return box;
    }
    case ColliderShape::Sphere: {
      const float radius =
          static_cast<const SphereCollider&>(collider).Radius() * std::max({scale.x, scale.y, scale.z});
      return std::make_unique<btSphereShape>(std::max(radius, 1e-4f));
    }
    case ColliderShape::Capsule: {
      const auto& capsule = static_cast<const CapsuleCollider&>(collider);
      const float radius = std::max(capsule.ScaledRadius(scale), 1e-4f);
      const float segment = 2.0f * capsule.ScaledHalfSegment(scale);
      if (segment <= 0.0f) return std::make_unique<btSphereShape>(radius);
      switch (capsule.Direction()) {
        case 0:
          return std::make_unique<btCapsuleShapeX>(radius, segment);
        case 2:
          return std::make_unique<btCapsuleShapeZ>(radius, segment);
        default:
          return std::make_unique<btCapsuleShape>(radius, segment);
      }
    }
  }
  return std::make_unique<btSphereShape>(0.5f);
}

// --- colliders ----------------------------------------------------------------------------

void PhysicsWorldImpl::RegisterCollider(Collider& collider) {
  if (collider._state) return;
  auto state = std::make_unique<ColliderState>();
  ColliderState& c = *state;
  c.owner = &collider;
  c.serial = _nextSerial++;
  c.info.collider = &c;
  c.info.layer = collider.GetNode().Layer();
  c.scale = glm::abs(collider.GetNode().LossyScale());
  c.shape = BuildShape(collider, c.scale);
  collider._state = &c;
  _colliders.push_back(std::move(state));

  Rigidbody* body = collider.AttachedRigidbody();
  if (body && body->_state) {
    c.body = body->_state;
    c.body->colliders.push_back(&c);  // serials grow: the list stays in serial order
    RebuildBody(*c.body);
  } else {
    MakeStandalone(c);
  }
}

void PhysicsWorldImpl::UnregisterCollider(Collider& collider) {
  ColliderState* c = collider._state;
  if (!c) return;
  PurgeContacts(c);
  DropStandalone(*c);
  collider._state = nullptr;
  if (BodyState* body = c->body) {
    body->colliders.erase(std::find(body->colliders.begin(), body->colliders.end(), c));
    c->body = nullptr;
    if (c->childIndex >= 0) {
      c->childIndex = -1;
      RebuildBody(*body);  // the compound must not keep the shape about to be freed
    }
  }
  auto it = std::find_if(_colliders.begin(), _colliders.end(), [c](const auto& p) { return p.get() == c; });
  _colliders.erase(it);
}

void PhysicsWorldImpl::RebuildColliderShape(Collider& collider) {
  ColliderState* c = collider._state;
  if (!c) return;
  auto shape = BuildShape(collider, c->scale);
  // The old shape lives until the body's compound has been rebuilt without it.
  std::unique_ptr<btCollisionShape> old = std::move(c->shape);
  if (c->object) {
    // Re-adding clears cached pair algorithms that were built for the old shape.
    _world->removeCollisionObject(c->object.get());
    c->object->setCollisionShape(shape.get());
    c->shape = std::move(shape);
    RefreshStandaloneFlags(*c);
    _world->addCollisionObject(c->object.get(), btBroadphaseProxy::DefaultFilter,
                               btBroadphaseProxy::AllFilter);
  } else {
    c->shape = std::move(shape);
  }
  if (c->body) RebuildBody(*c->body);
}

void PhysicsWorldImpl::MakeStandalone(ColliderState& c) {
  const bool wasInWorld = c.object != nullptr;
  if (!c.object) {
    c.object = std::make_unique<btCollisionObject>();
    c.object->setUserPointer(&c.info);
  }
  c.childIndex = -1;
  c.object->setCollisionShape(c.shape.get());
  WorldPose(*c.owner, c.scale, c.lastPos, c.lastRot);
  c.object->setWorldTransform(MakeTransform(c.lastPos, c.lastRot));
  RefreshStandaloneFlags(c);
  if (!wasInWorld)
    _world->addCollisionObject(c.object.get(), btBroadphaseProxy::DefaultFilter,
                               btBroadphaseProxy::AllFilter);
}

void PhysicsWorldImpl::DropStandalone(ColliderState& c) {
  if (!c.object) return;
  _world->removeCollisionObject(c.object.get());
  c.object.reset();
}

void PhysicsWorldImpl::RefreshStandaloneFlags(ColliderState& c) {
  c.info.body = c.body;
  int flags = c.body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  if (c.owner->IsTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  c.object->setCollisionFlags(flags);
  // Static colliders sleep: Bullet then skips their bounds each step (PushPoses refreshes a
  // moved one) and never wakes them. Colliders riding on a body stay awake.
  c.object->forceActivationState(c.body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
}

// --- bodies -------------------------------------------------------------------------------

void PhysicsWorldImpl::RegisterBody(Rigidbody& body) {
  if (body._state) return;
  auto state = std::make_unique<BodyState>();
  BodyState& b = *state;
  b.owner = &body;
  b.serial = _nextSerial++;
  b.depth = DepthOf(body.GetNode());
  b.info.body = &b;
  b.info.layer = body.GetNode().Layer();
  btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, &b.empty);
  b.rigid = std::make_unique<btRigidBody>(info);
  b.rigid->setUserPointer(&b.info);
  body._state = &b;
  _bodies.push_back(std::move(state));
  SortBodies();

  // Adopt colliders already in the simulation that now belong to this body.
  std::vector<Collider*> found;
  body.GetNode().GetAllInChildren<Collider>(found);
  for (Collider* collider : found) {
    ColliderState* c = collider->_state;
    if (!c || collider->AttachedRigidbody() != &body) continue;
    if (c->body) {
      auto& list = c->body->colliders;
      list.erase(std::find(list.begin(), list.end(), c));
      BodyState* old = c->body;
      c->body = nullptr;
      RebuildBody(*old);
    }
    c->body = &b;
    b.colliders.push_back(c);
  }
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
  _bodies.erase(it);
}

void PhysicsWorldImpl::RebuildBody(BodyState& b) {
  btRigidBody& rigid = *b.rigid;
  if (rigid.isInWorld()) _world->removeRigidBody(&rigid);

  const Node& node = b.owner->GetNode();
  const glm::vec3 bodyPos = node.Position();
  const glm::quat bodyRot = node.Rotation();
  const glm::quat inverseRot = glm::inverse(bodyRot);

  auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.colliders.size()));
  b.children.clear();
  for (ColliderState* c : b.colliders) {
    c->info.body = &b;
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
      c->lastPos = inverseRot * (pos - bodyPos);
      c->lastRot = inverseRot * rot;
    }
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
  rigid.setGravity(b.owner->UseGravity() && !b.owner->IsKinematic() ? ToBt(gravity) : btVector3(0, 0, 0));
}

void PhysicsWorldImpl::ApplyBodyFlags(BodyState& b) {
  btRigidBody& rigid = *b.rigid;
  const Rigidbody& body = *b.owner;
  int flags = rigid.getCollisionFlags() &
              ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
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
  const bool wasKinematic = b.rigid->isKinematicObject();
  RebuildBody(b);
  if (wasKinematic && !body.IsKinematic() && !body._velocitySet) {
    b.rigid->setLinearVelocity(btVector3(0, 0, 0));
    b.rigid->setAngularVelocity(btVector3(0, 0, 0));
  }
}

void PhysicsWorldImpl::SortBodies() {
  std::sort(_bodies.begin(), _bodies.end(), [](const auto& x, const auto& y) {
    return x->depth != y->depth ? x->depth < y->depth : x->serial < y->serial;
  });
}

void PhysicsWorldImpl::ApplyGravity() {
  _world->setGravity(ToBt(gravity));
  for (auto& b : _bodies)
    if (!b->owner->IsKinematic() && b->owner->UseGravity()) b->rigid->setGravity(ToBt(gravity));
}

void PhysicsWorldImpl::RefreshPairs() {
  for (auto& c : _colliders)
    if (c->object) _world->refreshBroadphaseProxy(c->object.get());
  for (auto& b : _bodies) _world->refreshBroadphaseProxy(b->rigid.get());
}

// --- joints -------------------------------------------------------------------------------

void PhysicsWorldImpl::RegisterJoint(CharacterJoint& joint) {
  if (joint._state) return;
  auto state = std::make_unique<JointState>();
  state->owner = &joint;
  joint._state = state.get();
  _joints.push_back(std::move(state));
  RebuildJoints();
}

void PhysicsWorldImpl::UnregisterJoint(CharacterJoint& joint) {
  JointState* j = joint._state;
  if (!j) return;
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
    if (j.constraint && a == j.a && b == j.b && !owner._dirty) continue;
    if (j.constraint) {
      _world->removeConstraint(j.constraint.get());
      j.constraint.reset();
    }
    j.a = j.b = nullptr;
    if (!a || !b || a == b) continue;
    j.owner->_dirty = false;

    // The joint frame in world space: x = twist axis, y = first swing axis.
    const Node& node = owner.GetNode();
    const glm::quat nodeRot = node.Rotation();
    const glm::vec3 anchor = node.TransformPoint(owner.anchor);
    glm::vec3 x = glm::normalize(nodeRot * owner.axis);
    glm::vec3 y = nodeRot * owner.swingAxis;
    y = y - x * glm::dot(x, y);
    if (glm::length(y) < 1e-5f) y = std::abs(x.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    y = glm::normalize(y - x * glm::dot(x, y));
    const glm::vec3 z = glm::cross(x, y);
    btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
    const btTransform jointWorld(basis, ToBt(anchor));
    const btTransform frameA = a->rigid->getWorldTransform().inverse() * jointWorld;
    const btTransform frameB = b->rigid->getWorldTransform().inverse() * jointWorld;

    auto constraint = std::make_unique<btGeneric6DofSpring2Constraint>(*a->rigid, *b->rigid, frameA, frameB);
    constraint->setLinearLowerLimit(btVector3(0, 0, 0));
    constraint->setLinearUpperLimit(btVector3(0, 0, 0));
    const float toRad = 3.14159265f / 180.0f;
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
