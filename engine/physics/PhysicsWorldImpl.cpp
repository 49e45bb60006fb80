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
// Pairs touching at once: the largest shipped level and the 40-floor benchmark keep about 30.
constexpr int kPoolSize = 256;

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
  Dispatcher(btCollisionConfiguration* configuration, const PhysicsWorldImpl& world)
      : btCollisionDispatcher(configuration), _world(world) {
    setNearCallback(&NearCallback);
  }
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
    // A sleeping body against a static collider keeps its old manifold (contacts stay) and
    // costs nothing; static colliders never count as awake.
    if (!Awake(a) && !Awake(b)) return false;
    return a->checkCollideWith(b) && b->checkCollideWith(a);
  }

 private:
  // Whether the object is static or kinematic and the same as at the last step's narrow
  // phase: pose, shape, children (the revision counts added and removed ones; moved ones mark
  // the step they moved). Every object of a pair that has its algorithm was seen at every
  // step since the pair began, so "the last step" is that of the pair's points. Dynamic
  // objects move after the narrow phase (the solver integrates them): never unchanged.
  static bool Unchanged(const btCollisionObject& object, std::uint64_t step) {
    auto* info = static_cast<ObjectInfo*>(object.getUserPointer());
    if (!info) return false;
    if (info->seenStep != step) {
      const btCollisionShape* shape = object.getCollisionShape();
      const int revision =
          shape->isCompound() ? static_cast<const btCompoundShape*>(shape)->getUpdateRevision() : 0;
      info->unchanged = info->seenStep + 1 == step && object.isStaticOrKinematicObject() &&
                        object.getWorldTransform() == info->seenPose && shape == info->seenShape &&
                        revision == info->seenRevision && info->editedStep != step;
      info->seenStep = step;
      info->seenPose = object.getWorldTransform();
      info->seenShape = shape;
      info->seenRevision = revision;
    }
    return info->unchanged;
  }
  // Between two unchanged static or kinematic objects the narrow phase would find again the
  // points it found at the last step, with nothing to solve (no dynamic side): they are kept
  // as they are. Obstacles' volumes overlapping each other cost nothing while they stand.
  static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                           const btDispatcherInfo& info) {
    const std::uint64_t step = static_cast<Dispatcher&>(dispatcher)._world.stepCount;
    const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    // Both sides are seen every step (no short circuit), so each keeps its record current.
    const bool unchangedA = Unchanged(*a, step);
    const bool unchangedB = Unchanged(*b, step);
    if (pair.m_algorithm && unchangedA && unchangedB) return;
    defaultNearCallback(pair, dispatcher, info);
  }

  const PhysicsWorldImpl& _world;
};

// A body's own object without a solid collider (its triggers are objects of their own) has
// an empty shape: it can touch nothing, and contacts on it resolve to no collider anyway.
// Parked ragdoll limbs and bodies that carry only triggers are such. Their pairs are filtered
// out here; a body that gains a solid collider is re-added to the world (RebuildBody), which
// filters its pairs again.
bool Shapeless(const ObjectInfo& info) { return !info.collider && info.body && info.body->children.empty(); }

// Layer matrix and the pair rules: at least one side has a body, never a body with itself,
// never a shapeless body.
class Filter : public btOverlapFilterCallback {
 public:
  explicit Filter(const PhysicsWorldImpl& world) : _world(world) {}
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    const ObjectInfo* a = InfoOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
    const ObjectInfo* b = InfoOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
    if (!a || !b) return true;  // the query object
    if (!a->body && !b->body) return false;
    if (a->body == b->body) return false;
    if (Shapeless(*a) || Shapeless(*b)) return false;
    return _world.LayersCollide(a->layer, b->layer);
  }

 private:
  const PhysicsWorldImpl& _world;
};
}  // namespace

PhysicsWorldImpl::PhysicsWorldImpl(Scene& scene) : _scene(scene) {
  std::fill(std::begin(layerMatrix), std::end(layerMatrix), 0xFFFFFFFFu);
  // Bullet's default pools hold 4096 manifolds and pair algorithms each (about 3.5 MB, made
  // up front); a level keeps a few dozen pairs touching (kPoolSize). Past the pool Bullet takes from the
  // heap, so a bigger scene still works, only then allocating as pairs come and go.
  btDefaultCollisionConstructionInfo pools;
  pools.m_defaultMaxPersistentManifoldPoolSize = kPoolSize;
  pools.m_defaultMaxCollisionAlgorithmPoolSize = kPoolSize;
  _configuration = std::make_unique<btDefaultCollisionConfiguration>(pools);
  _dispatcher = std::make_unique<Dispatcher>(_configuration.get(), *this);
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
  // Colliders switched off earlier leave their record behind for the next one: officers'
  // and searchlights' volumes switch on and off all through a run.
  std::unique_ptr<ColliderState> state;
  if (_spareColliderStates.empty()) {
    state = std::make_unique<ColliderState>();
  } else {
    state = std::move(_spareColliderStates.back());
    _spareColliderStates.pop_back();
    *state = ColliderState{};
  }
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
  std::unique_ptr<ColliderState> spare = std::move(*it);
  _colliders.erase(it);
  spare->shape.reset();
  spare->object.reset();
  _spareColliderStates.push_back(std::move(spare));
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

}  // namespace Engine::detail
