// Cost of rebuilding a level's worth of pooled objects: the first (cold) build clones every
// template, later (warm) builds only re-parent, move and activate idle objects.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/GameComponents.h"
#include "game/foundation/PoolManager.h"

namespace {

// Times how long a pool takes to supply one building's worth of objects, first from nothing and
// then from objects it already holds. A fixture writes two small prefabs to a temporary folder,
// loads them and sets up a scene with a pool and a parent node. The warm benchmark builds once
// untimed, then clears and rebuilds in each iteration; the cold one times a single build on a new
// fixture per iteration.
struct PoolBench {
  // The process id keeps two runs at the same time from overwriting or deleting each other's
  // folder.
  std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("rappel-bench-pool-" + std::to_string(::getpid()));
  // Declared before the database, which is given its address, so that it is destroyed after it.
  Engine::Assets::ComponentRegistry registry;
  std::unique_ptr<Engine::Assets::AssetDatabase> database;
  Engine::Scene scene;
  Pool::PoolManager* pool = nullptr;
  Engine::Node* container = nullptr;
  std::shared_ptr<const Engine::Assets::Prefab> floor, room;

  PoolBench() {
    std::filesystem::create_directories(root / "prefabs");
    // A floor of a few nodes (three windows with an open and a closed pane each).
    std::ofstream(root / "prefabs/floor.json") << R"({ "name": "Floor", "components": [ { "type": "PoolObject" } ],
      "children": [
        { "name": "W0", "children": [ { "name": "Open", "active": false }, { "name": "Closed" } ] },
        { "name": "W1", "children": [ { "name": "Open", "active": false }, { "name": "Closed" } ] },
        { "name": "W2", "children": [ { "name": "Open", "active": false }, { "name": "Closed" } ] } ] })";
    // Each stream is a temporary that closes when its statement ends, so the text is written out
    // before Load is called.
    std::ofstream(root / "prefabs/room.json") << R"({ "name": "Room", "components": [ { "type": "PoolObject" } ] })";
    Game::RegisterGameComponents(registry);
    database = std::make_unique<Engine::Assets::AssetDatabase>(root, &registry);
    floor = database->Load<Engine::Assets::Prefab>("prefabs/floor");
    room = database->Load<Engine::Assets::Prefab>("prefabs/room");
    pool = &scene.CreateNode("Pool").AddComponent<Pool::PoolManager>();
    pool->SetComponentRegistry(registry);
    container = &scene.CreateNode("Building");
  }
  ~PoolBench() { std::filesystem::remove_all(root); }

  // 40 floors with a room on every other one.
  void Build(std::vector<Pool::PoolObject*>& floors, std::vector<Pool::PoolObject*>& rooms) {
    // One call appends 40 floors, 3 apart from y = 0 to 117, and 20 rooms at the even indexes.
    for (int i = 0; i < 40; ++i) {
      floors.push_back(pool->PopOrCreate<Pool::PoolObject>(*floor, {0, 3.0f * i, 0}, glm::quat(1, 0, 0, 0), container));
      if (i % 2 == 0)
        rooms.push_back(pool->PopOrCreate<Pool::PoolObject>(*room, {0, 3.0f * i, 0.5f}, glm::quat(1, 0, 0, 0), container));
    }
  }
};

void BM_WarmRebuild(benchmark::State& state) {
  PoolBench bench;
  std::vector<Pool::PoolObject*> floors, rooms;
  bench.Build(floors, rooms);
  // Taken after the untimed first build, so an unchanged count at the end shows that the rebuilds
  // reused objects.
  const std::size_t created = bench.pool->CreatedCount();
  for (auto _ : state) {
    bench.pool->ClearList(floors);
    bench.pool->ClearList(rooms);
    bench.Build(floors, rooms);
  }
  if (bench.pool->CreatedCount() != created) state.SkipWithError("a warm rebuild created objects");
  state.counters["objects"] = static_cast<double>(floors.size() + rooms.size());
}
BENCHMARK(BM_WarmRebuild)->Unit(benchmark::kMicrosecond);

void BM_ColdBuild(benchmark::State& state) {
  for (auto _ : state) {
    // Writing and loading the prefabs stays out of the time, as does the teardown below, which
    // must finish before the next fixture fills the same folder.
    state.PauseTiming();
    auto bench = std::make_unique<PoolBench>();
    std::vector<Pool::PoolObject*> floors, rooms;
    state.ResumeTiming();
    bench->Build(floors, rooms);
    state.PauseTiming();
    bench.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ColdBuild)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
