// Cost of one fixed physics step: 300 bodies (an 11-body ragdoll among them), 60 trigger
// volumes, and a kinematic capsule sweeping through the volumes.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/loop/FrameLoop.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

using namespace Engine;

namespace {

struct TriggerCounter : Component {
  int events = 0;
  void OnTriggerEnter(Collider&) override { ++events; }
  void OnTriggerStay(Collider&) override { ++events; }
  void OnTriggerExit(Collider&) override { ++events; }
};

Rigidbody& Limb(Scene& scene, Node* parent, const char* name, const glm::vec3& position, float height,
                Rigidbody* connected) {
  Node& node = scene.CreateNode(name, parent);
  node.SetPosition(position);
  auto& capsule = node.AddComponent<CapsuleCollider>();
  capsule.SetRadius(0.08f);
  capsule.SetHeight(height);
  auto& body = node.AddComponent<Rigidbody>();
  body.SetMass(3.0f);
  if (connected) node.AddComponent<CharacterJoint>().SetConnectedBody(connected);
  return body;
}

// Hips, spine, head, two arms of two parts, two legs of two parts: 11 bodies, each
// limb a child node of the one it hangs from.
void Ragdoll(Scene& scene, const glm::vec3& at) {
  Node& root = scene.CreateNode("Ragdoll");
  root.SetPosition(at);
  Rigidbody& hips = Limb(scene, &root, "Hips", at, 0.3f, nullptr);
  Rigidbody& spine = Limb(scene, &hips.GetNode(), "Spine", at + glm::vec3(0, 0.3f, 0), 0.3f, &hips);
  Rigidbody& chest = spine;  // the spine carries the arms and the head
  Limb(scene, &chest.GetNode(), "Head", at + glm::vec3(0, 0.95f, 0), 0.25f, &chest);
  for (float side : {-1.0f, 1.0f}) {
    Rigidbody& upperArm =
        Limb(scene, &chest.GetNode(), "UpperArm", at + glm::vec3(0.3f * side, 0.6f, 0), 0.3f, &chest);
    Limb(scene, &upperArm.GetNode(), "LowerArm", at + glm::vec3(0.6f * side, 0.6f, 0), 0.3f, &upperArm);
    Rigidbody& thigh =
        Limb(scene, &hips.GetNode(), "Thigh", at + glm::vec3(0.12f * side, -0.4f, 0), 0.4f, &hips);
    Limb(scene, &thigh.GetNode(), "Shin", at + glm::vec3(0.12f * side, -0.85f, 0), 0.4f, &thigh);
  }
}

void BM_PhysicsFixedStep(benchmark::State& state) {
  const bool settled = state.range(0) != 0;
  Scene scene;
  FrameLoop loop(scene);
  PhysicsWorld& physics = scene.GetOrAddSystem<PhysicsWorld>();

  Node& ground = scene.CreateNode("Ground");
  ground.SetPosition({0, -0.5f, 0});
  ground.AddComponent<BoxCollider>().SetSize({80, 1, 80});

  Ragdoll(scene, {0, 3, -6});
  std::vector<Rigidbody*> bodies;
  // 289 more bodies: boxes and spheres on a grid, in three layers.
  for (int i = 0; i < 289; ++i) {
    Node& node = scene.CreateNode("Body" + std::to_string(i));
    node.SetPosition(
        {(i % 17) * 1.2f - 10.0f, 0.5f + (i / 170) * 1.2f + 0.01f * (i % 7), ((i / 17) % 10) * 1.2f});
    if (i % 2)
      node.AddComponent<BoxCollider>().SetSize({0.6f, 0.6f, 0.6f});
    else
      node.AddComponent<SphereCollider>().SetRadius(0.3f);
    bodies.push_back(&node.AddComponent<Rigidbody>());
  }
  std::vector<TriggerCounter*> counters;
  for (int i = 0; i < 60; ++i) {
    Node& volume = scene.CreateNode("Volume" + std::to_string(i));
    volume.SetPosition({i * 1.0f - 30.0f, 1.5f, -12.0f});
    auto& box = volume.AddComponent<BoxCollider>();
    box.SetSize({0.8f, 1.0f, 1.0f});
    box.SetTrigger(true);
    counters.push_back(&volume.AddComponent<TriggerCounter>());
  }
  Node& robber = scene.CreateNode("Robber");
  robber.AddComponent<CapsuleCollider>().SetRadius(0.3f);
  robber.AddComponent<Rigidbody>().SetKinematic(true);
  robber.SetPosition({-31, 1.5f, -12});

  const float h = Time::FixedDelta();
  if (settled) loop.Run(600, h);  // let the pile come to rest (sleeping bodies are cheap)
  float x = -31.0f, dx = 0.1f;
  for (auto _ : state) {
    x += dx;
    if (x > 31.0f || x < -31.0f) dx = -dx;
    robber.SetPosition({x, 1.5f, -12});
    physics.Step(h);
  }
  int events = 0;
  for (TriggerCounter* counter : counters) events += counter->events;
  state.counters["bodies"] = physics.BodyCount();
  state.counters["colliders"] = physics.ColliderCount();
  state.counters["touching"] = physics.TouchingPairCount();
  state.counters["triggerEvents"] = events;
  int sleeping = 0;
  for (Rigidbody* body : bodies) sleeping += body->IsSleeping();
  state.counters["sleeping"] = sleeping;
}
// 0: bodies falling and colliding from the first step; 1: after 12 s, most asleep.
BENCHMARK(BM_PhysicsFixedStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
