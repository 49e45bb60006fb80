#pragma once
// The scene's physics: a Bullet world stepped once per fixed step. Each step pushes
// kinematic bodies' and static colliders' node poses into the simulation, advances exactly
// Time::FixedDelta() in one substep, writes dynamic bodies' poses back to their nodes, then
// diffs the touching pairs into enter / stay / exit callbacks: all trigger callbacks first,
// then all collision callbacks. Callbacks reach every component (enabled or not) of the
// collider's node and of its body's node. The same inputs give the same run.
//
// Pairs that report: any pair where at least one side has a body (dynamic or kinematic)
// and the layer matrix allows it; two static colliders never do. Unlike mainstream engines,
// a kinematic body touching a static or kinematic solid reports collisions too (the robber
// is kinematic while he descends and must crash into solid obstacles).
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Layers.h"
#include "engine/core/Scene.h"
#include "engine/physics/RaycastHit.h"

namespace Engine {

class Collider;
namespace detail {
class PhysicsWorldImpl;
}

class PhysicsWorld : public SceneSystem {
 public:
  static constexpr std::uint32_t kStages = Scene::StageBit(FrameStage::FixedStep);
  // Queries see every layer but "Ignore Raycast" (2) unless told otherwise.
  static constexpr std::uint32_t kDefaultQueryMask = Layers::kAll & ~Layers::Bit(2);

  explicit PhysicsWorld(Scene& scene);
  ~PhysicsWorld() override;

  void RunStage(FrameStage stage) override;
  // One simulation step of `delta` seconds with its callbacks (RunStage uses the fixed step).
  void Step(float delta);

  glm::vec3 Gravity() const;
  void SetGravity(const glm::vec3& gravity);  // m/s², default (0, -9.81, 0)

  // Whether colliders on layers a and b touch (both contacts and overlaps). Symmetric.
  void SetLayerCollision(int a, int b, bool collide);
  bool GetLayerCollision(int a, int b) const;
  // By layer names (Engine::Layers); false, with a warning, when a name is unknown.
  bool SetLayerCollision(std::string_view a, std::string_view b, bool collide);

  // Closest hit along the ray within maxDistance, on layers in `layerMask`.
  bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, RaycastHit& hit,
               std::uint32_t layerMask = kDefaultQueryMask, bool hitTriggers = false) const;
  // Sweeps a sphere along `direction` (normalized here); the first collider it meets within
  // `maxDistance` of centre travel. Colliders the sphere overlaps at its start are ignored.
  bool SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction, float maxDistance,
                  RaycastHit& hit, std::uint32_t layerMask = kDefaultQueryMask,
                  bool hitTriggers = false) const;
  // Colliders overlapping the sphere, appended to `out` (each once). Returns how many.
  int OverlapSphere(const glm::vec3& center, float radius, std::vector<Collider*>& out,
                    std::uint32_t layerMask = kDefaultQueryMask, bool hitTriggers = false) const;

  // Counts for tests and tools.
  int BodyCount() const;
  int ColliderCount() const;
  int TouchingPairCount() const;

  // For the physics components (Bullet side, engine-internal).
  detail::PhysicsWorldImpl& Impl() { return *_impl; }

 private:
  std::unique_ptr<detail::PhysicsWorldImpl> _impl;
};

}  // namespace Engine
