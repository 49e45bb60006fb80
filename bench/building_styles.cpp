// What the building styles cost: a 40-floor building of each shipped style, stacked from the
// pool as a level load does (warm: the pieces are already pooled), and the renderer's CPU
// half of a frame (culling, batching, sorting) with the camera framing a few floors of it
// as it does on a 540 x 960 phone.
//   BM_StyleRebuild/<style>      Clear + Build of 40 floors from warm pools
//   BM_StylePrepareFrame/<style> Renderer::PrepareFrame over the whole building
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/animation/AnimationAssets.h"
#include "engine/animation/BehaviourRegistry.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsAssets.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/Renderer.h"
#include "engine/rope/RopeAssets.h"
#include "game/GameComponents.h"
#include "game/foundation/PoolManager.h"
#include "game/level/BuildingInfo.h"
#include "game/level/LevelInfo.h"
#include "game/level/building/BuildingBuilder.h"

namespace {

const char* const kStyles[] = {"brick", "glass", "apartment"};

struct StyleBench {
  Engine::BehaviourRegistry behaviours;
  Engine::Assets::ComponentRegistry registry;
  Engine::Assets::AssetDatabase database{std::filesystem::path(RAPPEL_SOURCE_DIR) / "assets", &registry};
  Engine::Scene scene;
  Pool::PoolManager* pool = nullptr;
  Level::Building::BuildingBuilder builder{scene};
  Level::LevelInfo level;
  Engine::Camera* camera = nullptr;

  explicit StyleBench(const char* style) {
    Engine::Log::SetInfoEnabled(false);
    Engine::RegisterRenderAssets(database, registry);
    Engine::RegisterPhysicsComponents(registry);
    Engine::RegisterRopeComponents(registry);
    Engine::RegisterAnimationAssets(database, registry, behaviours);
    Game::RegisterGameComponents(registry);
    Game::RegisterGameAssetLoaders(database);
    pool = &scene.CreateNode("Pool").AddComponent<Pool::PoolManager>();
    pool->SetComponentRegistry(registry);
    scene.CreateNode("Building");
    builder.Initialize();
    level.floors = 40;
    level.building = database.Load<Level::Building::BuildingInfo>(std::string("levels/buildings/") + style);
    Engine::Node& eye = scene.CreateNode("Camera");
    eye.SetPosition({0.0f, 64.0f, -14.6f});
    eye.SetEulerAngles({12.0f, 0.0f, 0.0f});
    camera = &eye.AddComponent<Engine::Camera>();
    builder.Build(level);
    builder.Clear();
    builder.Build(level);
  }
};

void BM_StyleRebuild(benchmark::State& state) {
  StyleBench bench(kStyles[state.range(0)]);
  for (auto _ : state) {
    bench.builder.Clear();
    bench.builder.Build(bench.level);
  }
  state.SetLabel(kStyles[state.range(0)]);
}
BENCHMARK(BM_StyleRebuild)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_StylePrepareFrame(benchmark::State& state) {
  StyleBench bench(kStyles[state.range(0)]);
  Engine::Renderer& renderer = bench.scene.GetOrAddSystem<Engine::Renderer>();
  for (auto _ : state) {
    renderer.PrepareFrame(*bench.camera);
    benchmark::DoNotOptimize(renderer.Stats().opaqueBatches);
  }
  state.SetLabel(kStyles[state.range(0)]);
  state.counters["visible"] = renderer.Stats().visibleOpaque + renderer.Stats().visibleTransparent;
  state.counters["culled"] = renderer.Stats().culled;
  state.counters["opaqueBatches"] = renderer.Stats().opaqueBatches;
}
BENCHMARK(BM_StylePrepareFrame)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
