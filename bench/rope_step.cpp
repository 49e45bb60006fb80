// Cost of one frame of an 80-particle rope hanging over a roof edge, at 60 Hz, beside a
// building of 0, 40 or 400 floors whose every floor has a rope collider (a ledge) away from
// the rope: the rope only tests colliders near it, so the floors should cost nothing.
#include <benchmark/benchmark.h>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/loop/FrameLoop.h"
#include "engine/rope/Rope.h"
#include "engine/rope/RopeAttachment.h"
#include "engine/rope/RopeCollider.h"
#include "engine/rope/RopeCursor.h"
#include "engine/rope/RopeSystem.h"

using namespace Engine;

namespace {

void BM_RopeFrame(benchmark::State& state) {
  Scene scene;
  FrameLoop loop(scene);
  Node& roof = scene.CreateNode("Roof");
  roof.AddComponent<RopeCollider>().size = {6, 1, 6};
  const int floors = static_cast<int>(state.range(0));
  for (int floor = 0; floor < floors; ++floor) {
    Node& ledge = scene.CreateNode("Ledge");
    ledge.SetPosition({-2.5f, -0.5f - 3.0f * (floor + 1), 0.0f});
    ledge.AddComponent<RopeCollider>().size = {1.0f, 0.3f, 6.0f};
  }
  Node& anchor = scene.CreateNode("Anchor");
  anchor.SetPosition({0, 0.6f, 0});
  Node& robber = scene.CreateNode("Robber");
  robber.SetPosition({3.5f, -12, 0});
  Node& ropeNode = scene.CreateNode("Rope");
  Rope& rope = ropeNode.AddComponent<Rope>();
  auto& start = ropeNode.AddComponent<RopeAttachment>();
  start.SetTarget(&anchor);
  start.particle = RopeParticle::First;
  auto& end = ropeNode.AddComponent<RopeAttachment>();
  end.SetTarget(&robber);
  end.particle = RopeParticle::Last;
  ropeNode.AddComponent<RopeCursor>().ChangeLength(79 * 0.25f);  // 80 particles
  RopeSystem& system = scene.GetOrAddSystem<RopeSystem>();
  loop.Run(60, 1.0f / 60.0f);

  float t = 0.0f;
  for (auto _ : state) {
    t += 1.0f / 60.0f;
    robber.SetPosition({3.5f + 0.5f * std::sin(t), -12, 0});
    system.Simulate(1.0f / 60.0f);
    benchmark::DoNotOptimize(rope.Positions().data());
  }
  state.counters["particles"] = rope.ParticleCount();
  state.counters["colliders"] = floors + 1;
}
BENCHMARK(BM_RopeFrame)->Arg(0)->Arg(40)->Arg(400)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
