// Load time of authored data: a 200-node scene read from disk (parse, check, build), and
// instantiation of a 30-node prefab, as a pool filling up does it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/FieldReader.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/SceneAsset.h"
#include "engine/core/Scene.h"

namespace {

namespace fs = std::filesystem;

// Typical component weight: a few numbers, a vector, a colour, a reference.
struct Mover : Engine::Component {
  float speed = 0.0f;
  int lane = 0;
  glm::vec3 offset{0.0f};
  glm::vec4 tint{1.0f};
  std::string label;
  Engine::Node* target = nullptr;
  void ReadFields(Engine::Assets::FieldReader& fields) {
    fields.Read("speed", speed);
    fields.Read("lane", lane);
    fields.Read("offset", offset);
    fields.Read("tint", tint);
    fields.Read("label", label);
    fields.Read("target", target);
  }
  void Update() override {}
};
struct Tag : Engine::Component {
  int id = 0;
  void ReadFields(Engine::Assets::FieldReader& fields) { fields.Read("id", id); }
};

nlohmann::json MakeNode(const std::string& name, int index, const std::string& target) {
  return nlohmann::json{{"name", name},
                        {"position", {index * 0.5, 1.0, 0.0}},
                        {"rotation", {0.0, index * 10.0, 0.0}},
                        {"components",
                         {{{"type", "Mover"},
                           {"speed", 1.5 + index},
                           {"lane", index % 3},
                           {"offset", {0.0, 1.0, 2.0}},
                           {"tint", "#FF8000"},
                           {"label", "node"},
                           {"target", target}},
                          {{"type", "Tag"}, {"id", index}}}}};
}

// `groups` top-level nodes with `perGroup` children each; children refer to their group's
// first child.
nlohmann::json MakeTree(int perGroup, const std::string& groupName, const std::string& prefix) {
  nlohmann::json group = MakeNode(groupName, 0, prefix + "Child0");
  for (int i = 0; i < perGroup; ++i)
    group["children"].push_back(MakeNode("Child" + std::to_string(i), i, prefix + "Child0"));
  return group;
}

class Fixture {
 public:
  Fixture() {
    std::string pattern = (fs::temp_directory_path() / "rappel-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    _root = pattern;
    fs::create_directories(_root / "scenes");
    fs::create_directories(_root / "prefabs");
    nlohmann::json scene{{"nodes", nlohmann::json::array()}};
    for (int g = 0; g < 20; ++g) {  // 20 groups of 1 + 9 nodes = 200 nodes
      const std::string name = "Group" + std::to_string(g);
      scene["nodes"].push_back(MakeTree(9, name, "@" + name + "/"));
    }
    std::ofstream(_root / "scenes/big.json") << scene.dump(2);
    std::ofstream(_root / "prefabs/officer.json") << MakeTree(29, "Officer", "@").dump(2);  // 30 nodes
    registry.Register<Mover>("Mover");
    registry.Register<Tag>("Tag");
  }
  ~Fixture() {
    std::error_code ec;
    fs::remove_all(_root, ec);
  }
  const fs::path& Root() const { return _root; }
  Engine::Assets::ComponentRegistry registry;

 private:
  fs::path _root;
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

// Read, parse and check the file (the check builds it once in a scratch scene).
void BM_LoadScene200Nodes(benchmark::State& state) {
  Fixture& fixture = Shared();
  for (auto _ : state) {
    Engine::Assets::AssetDatabase database(fixture.Root(), &fixture.registry);
    auto asset = database.Load<Engine::Assets::SceneAsset>("scenes/big");
    benchmark::DoNotOptimize(asset.get());
  }
}
BENCHMARK(BM_LoadScene200Nodes)->Unit(benchmark::kMillisecond);

// Building a loaded scene into a live scene (nodes, components, fields, references, Awake).
void BM_InstantiateScene200Nodes(benchmark::State& state) {
  Fixture& fixture = Shared();
  Engine::Assets::AssetDatabase database(fixture.Root(), &fixture.registry);
  auto asset = database.Load<Engine::Assets::SceneAsset>("scenes/big");
  for (auto _ : state) {
    Engine::Scene scene;
    benchmark::DoNotOptimize(asset->Instantiate(scene, fixture.registry).size());
  }
}
BENCHMARK(BM_InstantiateScene200Nodes)->Unit(benchmark::kMillisecond);

void BM_InstantiatePrefab30Nodes(benchmark::State& state) {
  Fixture& fixture = Shared();
  Engine::Assets::AssetDatabase database(fixture.Root(), &fixture.registry);
  auto prefab = database.Load<Engine::Assets::Prefab>("prefabs/officer");
  Engine::Scene scene;
  int live = 0;
  for (auto _ : state) {
    Engine::Node& clone = prefab->Instantiate(scene, fixture.registry, {1, 2, 3}, glm::quat(1, 0, 0, 0));
    benchmark::DoNotOptimize(&clone);
    if (++live == 256) {  // keep the scene at pool size
      state.PauseTiming();
      // A frame's start phase first, as the game would run one: destroying thousands of
      // components still queued for Start costs a scan of that queue each.
      scene.RunPendingStarts();
      for (std::size_t i = 0; i < scene.RootCount(); ++i) scene.Destroy(*scene.Root(i));  // deferred
      scene.FlushDestroyed();
      live = 0;
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InstantiatePrefab30Nodes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
