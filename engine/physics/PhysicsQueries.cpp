// Ray casts, sphere casts and overlap tests against the colliders in the simulation.
#include <algorithm>

#include "engine/core/Layers.h"
#include "engine/core/Node.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/PhysicsWorldImpl.h"

namespace Engine::detail {

// Decides whether a hit counts for a query; the ray, sweep and overlap callbacks call it right
// after Resolve, so a null collider is simply rejected. The & 31 keeps the shift within the 32
// mask bits: layer 2 passes with mask 0b100 and fails with mask 0b011.
bool PhysicsWorldImpl::Accepts(const ColliderState* c, std::uint32_t mask, bool hitTriggers) {
  if (!c) return false;
  if (!hitTriggers && c->owner->IsTrigger()) return false;
  return (mask >> (c->owner->GetNode().Layer() & 31)) & 1u;
}

namespace {

// Compound children report their index as the "triangle index" with part -1.
int ChildIndexOf(const btCollisionWorld::LocalShapeInfo* info) {
  return info && info->m_shapePart == -1 ? info->m_triangleIndex : -1;
}

// Keeps the nearest accepted hit of a ray. The caller must set mask and hitTriggers, which have no
// defaults; collider stays null when nothing is accepted.
struct ClosestRay : btCollisionWorld::RayResultCallback {
  std::uint32_t mask;
  bool hitTriggers;
  ColliderState* collider = nullptr;
  btVector3 normal;
  // Replaces Bullet's group and mask test: only objects carrying a user pointer are looked at.
  // Layers and triggers wait for addSingleResult, since colliders within one compound may differ
  // in both.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return static_cast<const btCollisionObject*>(proxy->m_clientObject)->getUserPointer() != nullptr;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
    ColliderState* c =
        PhysicsWorldImpl::Resolve(result.m_collisionObject, ChildIndexOf(result.m_localShapeInfo));
    // Returning the unchanged fraction does not shorten the ray, so a rejected collider does not
    // hide what lies behind it.
    if (!PhysicsWorldImpl::Accepts(c, mask, hitTriggers)) return m_closestHitFraction;
    // After a hit at 0.4, one at 0.7 or another at 0.4 is dropped; the first one reported wins a
    // tie.
    if (result.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
    m_closestHitFraction = result.m_hitFraction;
    m_collisionObject = result.m_collisionObject;
    collider = c;
    normal = normalInWorldSpace
                 ? result.m_hitNormalLocal
                 : result.m_collisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
    return result.m_hitFraction;
  }
};

struct ClosestSweep : btCollisionWorld::ConvexResultCallback {
  std::uint32_t mask;
  bool hitTriggers;
  const ColliderState* const* skip = nullptr;  // colliders overlapped at the start
  int skipCount = 0;
  ColliderState* collider = nullptr;
  btVector3 point, normal;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return static_cast<const btCollisionObject*>(proxy->m_clientObject)->getUserPointer() != nullptr;
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
    ColliderState* c =
        PhysicsWorldImpl::Resolve(result.m_hitCollisionObject, ChildIndexOf(result.m_localShapeInfo));
    if (!PhysicsWorldImpl::Accepts(c, mask, hitTriggers)) return m_closestHitFraction;
    // Colliders overlapped at the start are passed over like rejected ones; with skipCount 0 the
    // range is empty and nothing is skipped.
    if (std::find(skip, skip + skipCount, c) != skip + skipCount) return m_closestHitFraction;
    if (result.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
    m_closestHitFraction = result.m_hitFraction;
    collider = c;
    point = result.m_hitPointLocal;
    normal = normalInWorldSpace
                 ? result.m_hitNormalLocal
                 : result.m_hitCollisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
    return result.m_hitFraction;
  }
};

// Collects the colliders a query object penetrates (touching within a hair counts).
struct OverlapCollector : btCollisionWorld::ContactResultCallback {
  std::uint32_t mask;
  bool hitTriggers;
  ColliderState** out;
  int capacity;
  int count = 0;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return static_cast<const btCollisionObject*>(proxy->m_clientObject)->getUserPointer() != nullptr;
  }
  // Runs for each contact point, so one collider can arrive several times. There is no fraction to
  // shorten as in the casts, and every path returns 0.
  btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    // A positive distance is a gap; exactly 0 still counts as an overlap.
    if (point.getDistance() > 0.0f) return 0;
    // The query object has no user pointer; the other side is the hit.
    const bool firstIsQuery = w0->getCollisionObject()->getUserPointer() == nullptr;
    const btCollisionObjectWrapper* other = firstIsQuery ? w1 : w0;
    const int index = firstIsQuery ? index1 : index0;
    ColliderState* c = PhysicsWorldImpl::Resolve(other->getCollisionObject(), index);
    if (!PhysicsWorldImpl::Accepts(c, mask, hitTriggers)) return 0;
    // Searching what was found so far keeps each collider once. When out is full, further ones are
    // left out, so count never passes capacity.
    if (std::find(out, out + count, c) != out + count) return 0;
    if (count < capacity) out[count++] = c;
    return 0;
  }
};

}  // namespace

// The direction may have any length but zero. On false, hit is left untouched, so callers must
// check the result before reading it.
bool PhysicsWorldImpl::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                               RaycastHit& hit, std::uint32_t mask, bool hitTriggers) const {
  const float length = glm::length(direction);
  if (length <= 0.0f || maxDistance <= 0.0f) return false;
  const glm::vec3 dir = direction / length;
  const btVector3 from = ToBt(origin), to = ToBt(origin + dir * maxDistance);
  ClosestRay callback;
  callback.mask = mask;
  callback.hitTriggers = hitTriggers;
  _world->rayTest(from, to, callback);
  if (!callback.collider) return false;
  // The fraction runs from 0 to 1 over the whole ray: with maxDistance 10, a fraction of 0.25
  // gives a distance of 2.5.
  hit.distance = callback.m_closestHitFraction * maxDistance;
  hit.point = origin + dir * hit.distance;
  hit.normal = glm::normalize(ToGlm(callback.normal));
  hit.collider = callback.collider->owner;
  hit.rigidbody = callback.collider->body ? callback.collider->body->owner : nullptr;
  return true;
}

// Works in two passes: a contact test at the origin collects what the sphere already overlaps,
// then a sweep finds the nearest collider not among those. The first pass reshapes the shared
// _querySphere and _queryObject, so two such queries must not run at the same time.
bool PhysicsWorldImpl::SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction,
                                  float maxDistance, RaycastHit& hit, std::uint32_t mask,
                                  bool hitTriggers) const {
  const float length = glm::length(direction);
  if (length <= 0.0f || maxDistance <= 0.0f || radius <= 0.0f) return false;
  const glm::vec3 dir = direction / length;

  // What the sphere already overlaps at its start is not reported.
  constexpr int kMaxSkipped = 64;
  ColliderState* skipped[kMaxSkipped];
  _querySphere->setUnscaledRadius(radius);
  _queryObject->setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(origin)));
  OverlapCollector overlaps;
  overlaps.mask = Layers::kAll;
  overlaps.hitTriggers = true;
  overlaps.out = skipped;
  overlaps.capacity = kMaxSkipped;
  _world->contactTest(_queryObject.get(), overlaps);

  btSphereShape sphere(radius);
  ClosestSweep callback;
  callback.mask = mask;
  callback.hitTriggers = hitTriggers;
  callback.skip = skipped;
  callback.skipCount = overlaps.count;
  const btTransform from(btQuaternion::getIdentity(), ToBt(origin));
  const btTransform to(btQuaternion::getIdentity(), ToBt(origin + dir * maxDistance));
  _world->convexSweepTest(&sphere, from, to, callback, 0.0f);
  if (!callback.collider) return false;
  // Distance is how far the centre travels, not the gap to hit.point: a sphere of radius 0.5
  // moving head-on at a wall 5 away stops at 4.5.
  hit.distance = callback.m_closestHitFraction * maxDistance;
  hit.point = ToGlm(callback.point);
  hit.normal = glm::normalize(ToGlm(callback.normal));
  hit.collider = callback.collider->owner;
  hit.rigidbody = callback.collider->body ? callback.collider->body->owner : nullptr;
  return true;
}

// Appends to out without clearing it and returns only this call's count, at most 256. A radius of
// zero or less finds nothing.
int PhysicsWorldImpl::OverlapSphere(const glm::vec3& center, float radius, std::vector<Collider*>& out,
                                    std::uint32_t mask, bool hitTriggers) const {
  if (radius <= 0.0f) return 0;
  constexpr int kMaxFound = 256;
  ColliderState* found[kMaxFound];
  _querySphere->setUnscaledRadius(radius);
  _queryObject->setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
  OverlapCollector collector;
  collector.mask = mask;
  collector.hitTriggers = hitTriggers;
  collector.out = found;
  collector.capacity = kMaxFound;
  _world->contactTest(_queryObject.get(), collector);
  for (int i = 0; i < collector.count; ++i) out.push_back(found[i]->owner);
  return collector.count;
}

}  // namespace Engine::detail
