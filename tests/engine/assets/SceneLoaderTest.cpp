/*
 * Loads whole scenes through SceneLoader and checks node order, references to later top-level
 * nodes, and that a failed load adds no root. One scene is a fixture file; the others are inline
 * JSON stored with SetJson under the path that Load then asks for. Watcher and Sample make the
 * order of work visible: fields are set for the whole scene, then the optional callback runs, then
 * the nodes become roots and wake.
 */
#include "engine/assets/SceneLoader.h"

#include "AssetsFixture.h"

namespace {

using namespace AssetTest;
using Engine::Node;
using Engine::Assets::SceneAsset;
using Engine::Assets::SceneLoader;

// Reads another node's field in Awake: it must already be set, wherever that node is.
struct Watcher : Engine::Component {
  Sample* other = nullptr;
  float seen = 0.0f;
  void ReadFields(FieldReader& fields) { fields.Require("other", other); }
  // Reads through the pointer at once, so it depends on ReadFields having run here and on the
  // other node having its fields.
  void Awake() override { seen = other->speed; }
};

class SceneLoaderTest : public AssetsFixture {
 protected:
  // The base constructor has already registered the shared components; Watcher joins them before a
  // test loads a scene.
  SceneLoaderTest() { registry.Register<Watcher>("Watcher"); }

  // Searches top-level nodes only. The first match wins, and the result is null when the name is
  // absent.
  Node* RootNamed(const std::string& name) const {
    for (std::size_t i = 0; i < scene.RootCount(); ++i)
      if (scene.Root(i)->Name() == name) return scene.Root(i);
    return nullptr;
  }
};

TEST_F(SceneLoaderTest, LoadsEveryNodeInOrderWithReferencesAcrossTopLevelNodes) {
  SceneLoader::Load(scene, database, registry, "scenes/level");
  ASSERT_EQ(scene.RootCount(), 3u);
  EXPECT_EQ(scene.Root(0)->Name(), "Robber");
  EXPECT_EQ(scene.Root(1)->Name(), "Window");
  EXPECT_EQ(scene.Root(2)->Name(), "Car");

  Node* robber = RootNamed("Robber");
  Node* car = RootNamed("Car");
  Node* window = RootNamed("Window");
  Sample* sample = robber->Get<Sample>();
  EXPECT_EQ(sample->target, car->FindChild("Door"));  // a later top-level node
  EXPECT_EQ(sample->targetAtAwake, car->FindChild("Door"));
  EXPECT_EQ(sample->marker, car->Get<Marker>());
  EXPECT_EQ(sample->awakeCount, 1);
  // Sample's speed starts at 1, so 4 can only be the authored value.
  EXPECT_FLOAT_EQ(sample->speedAtAwake, 4.0f);
  EXPECT_EQ(window->Get<Sample>()->target, window->FindChild("Frame"));
  EXPECT_EQ(window->Position(), glm::vec3(0, 10, 0));
  EXPECT_TRUE(window->ActiveInHierarchy());

  // Get doesn't load, so this also shows that SceneLoader left the asset in the database's cache.
  auto asset = database.Get<SceneAsset>("scenes/level");
  ASSERT_NE(asset, nullptr);
  ASSERT_NE(asset->Settings(), nullptr);
  EXPECT_DOUBLE_EQ(asset->Settings()->at("gravity").get<double>(), -9.81);
}

TEST_F(SceneLoaderTest, EveryAwakeSeesEveryNodesFieldsAlreadySet) {
  database.SetJson("scenes/watch", nlohmann::json::parse(R"({"nodes": [
    {"name": "First", "components": [{"type": "Watcher", "other": "@Last:Sample"}]},
    {"name": "Last", "components": [{"type": "Sample", "speed": 7}]}
  ]})"));
  SceneLoader::Load(scene, database, registry, "scenes/watch");
  // First wakes with 7 and not Sample's default of 1, although Last comes after it in the file.
  EXPECT_FLOAT_EQ(RootNamed("First")->Get<Watcher>()->seen, 7.0f);
}

TEST_F(SceneLoaderTest, ABadSceneLeavesTheSceneAsItWas) {
  scene.CreateNode("Existing");
  // Node A is valid and only B fails, so A's absence afterwards shows that a load is all or
  // nothing. Indices in the error path count from 0, which makes B /nodes/1.
  database.SetJson("scenes/bad", nlohmann::json::parse(R"({"nodes": [
    {"name": "A"}, {"name": "B", "components": [{"type": "Needy", "target": "@Nowhere"}]}
  ]})"));
  const std::string message = ErrorOf([&] { SceneLoader::Load(scene, database, registry, "scenes/bad"); });
  EXPECT_EQ(message.rfind("scenes/bad.json: /nodes/1/components/0/target: ", 0), 0u) << message;
  ASSERT_EQ(scene.RootCount(), 1u);
  EXPECT_EQ(scene.Root(0)->Name(), "Existing");
}

TEST_F(SceneLoaderTest, BeforeWakeSeesTheStagedRootsWithFieldsSetAndNothingAwake) {
  database.SetJson("scenes/watch", nlohmann::json::parse(R"({"nodes": [
    {"name": "First", "components": [{"type": "Watcher", "other": "@Last:Sample"}]},
    {"name": "Last", "components": [{"type": "Sample", "speed": 7}]}
  ]})"));
  std::vector<std::string> names;
  SceneLoader::Load(scene, database, registry, "scenes/watch", [&](const std::vector<Node*>& roots) {
    for (Node* root : roots) names.push_back(root->Name());
    Watcher* watcher = roots[0]->Get<Watcher>();
    EXPECT_EQ(watcher->other, roots[1]->Get<Sample>());
    EXPECT_FALSE(watcher->IsAwoken());
    // Neither node is authored inactive; they are inactive because they are still staged and not
    // yet roots of the scene.
    EXPECT_FALSE(roots[0]->ActiveInHierarchy());
    EXPECT_EQ(scene.RootCount(), 0u);
  });
  // Also proves that the callback ran: without it names would be empty and the checks inside would
  // have been skipped unnoticed.
  EXPECT_EQ(names, (std::vector<std::string>{"First", "Last"}));
  EXPECT_FLOAT_EQ(RootNamed("First")->Get<Watcher>()->seen, 7.0f);
}

TEST_F(SceneLoaderTest, ABeforeWakeThatThrowsLeavesTheSceneAsItWas) {
  scene.CreateNode("Existing");
  database.SetJson("scenes/watch", nlohmann::json::parse(R"({"nodes": [{"name": "A"}]})"));
  // The callback's own exception passes through Load to the caller.
  EXPECT_THROW(
      SceneLoader::Load(scene, database, registry, "scenes/watch",
                        [](const std::vector<Node*>&) { throw std::runtime_error("a start-up check"); }),
      std::runtime_error);
  scene.FlushDestroyed();
  ASSERT_EQ(scene.RootCount(), 1u);
  EXPECT_EQ(scene.Root(0)->Name(), "Existing");
}

}  // namespace
