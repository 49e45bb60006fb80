// Cost of one frame of an 80-particle rope hanging over a roof edge, at 60 Hz, beside a
// building of 0, 40 or 400 floors whose every floor has a rope collider (a ledge) away from
// the rope: the rope only tests colliders near it, so the floors should cost nothing.
//   BM_GameRopeFrame/L/limited  the game's rope (settings of assets/scenes/game.json) from
//                      the roof edge to the robber L m below, swinging: with its particle
//                      limit (1) the cost should stay flat from 10 m to the 120 m of a
//                      40-floor building; without it (0) it grows with the length.
#include <benchmark/benchmark.h>

#include <cmath>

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

// The rope's first particle on the anchor, its last on the robber.
void PinEnds(Node& ropeNode, Node& anchor, Node& robber) {
  auto& start = ropeNode.AddComponent<RopeAttachment>();
  start.SetTarget(&anchor);
  start.particle = RopeParticle::First;
  auto& end = ropeNode.AddComponent<RopeAttachment>();
  end.SetTarget(&robber);
  end.particle = RopeParticle::Last;
}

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
  PinEnds(ropeNode, anchor, robber);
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

void BM_GameRopeFrame(benchmark::State& state) {
  const float length = static_cast<float>(state.range(0));
  Scene scene;
  FrameLoop loop(scene);
  Node& roof = scene.CreateNode("Roof");
  roof.SetPosition({0, -0.5f, 0});
  roof.AddComponent<RopeCollider>().size = {8, 1, 8};  // top at y = 0, edge at z = -4
  Node& anchor = scene.CreateNode("Anchor");
  anchor.SetPosition({0, 0, -4.25f});
  Node& robber = scene.CreateNode("Robber");
  Node& ropeNode = scene.CreateNode("Rope");
  Rope& rope = ropeNode.AddComponent<Rope>();
  // As authored for the game.
  rope.spacing = 0.3f;
  rope.damping = 0.02f;
  rope.iterations = 12;
  rope.maxSubstep = 0.0167f;
  rope.radius = 0.05f;
  rope.maxParticles = state.range(1) ? 64 : 0;
  PinEnds(ropeNode, anchor, robber);
  RopeCursor& cursor = ropeNode.AddComponent<RopeCursor>();
  // Paid out from the roof as the robber goes down, as in the game.
  for (float paid = 2.0f; paid < length; paid += 0.5f) {
    cursor.ChangeLength(paid);
    robber.SetPosition({0, -paid, -4.5f});
    loop.Run(1, 1.0f / 60.0f);
  }
  cursor.ChangeLength(length);
  RopeSystem& system = scene.GetOrAddSystem<RopeSystem>();
  float t = 0.0f;
  auto place = [&] { robber.SetPosition({1.5f * std::sin(t), -0.97f * length, -4.5f - 0.3f * std::cos(t)}); };
  for (int i = 0; i < 120; ++i, t += 1.0f / 60.0f) {
    place();
    system.Simulate(1.0f / 60.0f);
  }
  for (auto _ : state) {
    t += 1.0f / 60.0f;
    place();
    system.Simulate(1.0f / 60.0f);
    benchmark::DoNotOptimize(rope.Positions().data());
  }
  state.counters["particles"] = rope.ParticleCount();
}
BENCHMARK(BM_GameRopeFrame)
    ->ArgsProduct({{10, 40, 120}, {0, 1}})
    ->ArgNames({"m", "limited"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
