/*
 * Scene-facing side of the physics: it steps the simulation at the fixed stage and passes queries,
 * counts and settings on to the PhysicsWorldImpl it owns. Settings go in two moves, first the
 * stored value and then a call that applies it. The layer matrix is edited right here and kept
 * symmetric.
 */
#include "engine/physics/PhysicsWorld.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/detail/PhysicsWorldImpl.h"

namespace Engine {

PhysicsWorld::PhysicsWorld(Scene& scene) : _impl(std::make_unique<detail::PhysicsWorldImpl>(scene)) {}
// Defaulted here rather than in the header, because unique_ptr can only delete PhysicsWorldImpl
// where its type is complete.
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::RunStage(FrameStage stage) {
  if (stage == FrameStage::FixedStep) Step(Time::FixedDelta());
}

void PhysicsWorld::Step(float delta) { _impl->Step(delta); }

glm::vec3 PhysicsWorld::Gravity() const { return _impl->gravity; }

void PhysicsWorld::SetGravity(const glm::vec3& gravity) {
  _impl->gravity = gravity;
  _impl->ApplyGravity();
}

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
  // Out-of-range layers change nothing, and the check keeps the shifts below valid. Layers 3 and 5
  // touch bit 5 in row 3 and bit 3 in row 5.
  if (a < 0 || a >= Layers::kCount || b < 0 || b >= Layers::kCount) return;
  if (collide) {
    _impl->layerMatrix[a] |= 1u << b;
    _impl->layerMatrix[b] |= 1u << a;
  } else {
    _impl->layerMatrix[a] &= ~(1u << b);
    _impl->layerMatrix[b] &= ~(1u << a);
  }
  _impl->RefreshPairs();
}

bool PhysicsWorld::SetLayerCollision(std::string_view a, std::string_view b, bool collide) {
  const int layerA = Layers::NameToLayer(a), layerB = Layers::NameToLayer(b);
  // Both names are looked up before anything changes; if both are unknown, the warning names only
  // a.
  if (layerA < 0 || layerB < 0) {
    Log::Warning("physics: unknown layer name \"" + std::string(layerA < 0 ? a : b) +
                 "\" in the collision matrix");
    return false;
  }
  SetLayerCollision(layerA, layerB, collide);
  return true;
}

// Out-of-range layers are not refused as in the setter: LayersCollide answers true for them.
bool PhysicsWorld::GetLayerCollision(int a, int b) const { return _impl->LayersCollide(a, b); }

bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                           RaycastHit& hit, std::uint32_t layerMask, bool hitTriggers) const {
  return _impl->Raycast(origin, direction, maxDistance, hit, layerMask, hitTriggers);
}

bool PhysicsWorld::SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction,
                              float maxDistance, RaycastHit& hit, std::uint32_t layerMask,
                              bool hitTriggers) const {
  return _impl->SphereCast(origin, radius, direction, maxDistance, hit, layerMask, hitTriggers);
}

int PhysicsWorld::OverlapSphere(const glm::vec3& center, float radius, std::vector<Collider*>& out,
                                std::uint32_t layerMask, bool hitTriggers) const {
  return _impl->OverlapSphere(center, radius, out, layerMask, hitTriggers);
}

int PhysicsWorld::BodyCount() const { return _impl->BodyCount(); }
int PhysicsWorld::ColliderCount() const { return _impl->ColliderCount(); }
int PhysicsWorld::TouchingPairCount() const { return _impl->TouchingPairCount(); }

}  // namespace Engine
