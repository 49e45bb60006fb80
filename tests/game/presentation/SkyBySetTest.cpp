// Each level set under its own sky: the scene's RenderSettings follow the current set.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/AssetError.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Scene.h"
#include "engine/di/Container.h"
#include "engine/loop/FrameLoop.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/RenderSettings.h"
#include "engine/storage/KeyValueStore.h"
#include "game/GameComponents.h"
#include "game/foundation/DataSaver.h"
#include "game/level/LevelsManager.h"
#include "game/level/LevelsSet.h"
#include "game/presentation/sky/SkyBySet.h"

using Presentation::SkyBySet;

namespace {

// Sets just these two colours. The rest stay unset, which lets a test see that the scene's own
// values are kept for them.
SkyBySet::Sky Sky(glm::vec3 top, glm::vec3 bottom) {
  SkyBySet::Sky sky;
  sky.skyTopColor = top;
  sky.skyBottomColor = bottom;
  return sky;
}

struct SkyBySetTest : testing::Test {
  std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                 ("rappel-sky-" + std::to_string(::getpid()) + "-" +
                                  testing::UnitTest::GetInstance()->current_test_info()->name());
  std::unique_ptr<Engine::KeyValueStore> store;
  Engine::Scene scene;
  Engine::FrameLoop loop{scene};
  Engine::RenderSettings* settings = nullptr;
  SkyBySet* sky = nullptr;
  // Handed to a LevelsManager that each test makes for itself, so a test can write a saved level
  // before the manager reads it.
  Level::LevelsManager::Settings sets;

  void SetUp() override {
    std::filesystem::create_directories(folder);
    store = std::make_unique<Engine::KeyValueStore>(folder / "save.json");
    Others::DataSaver::SetStore(store.get());
    // Three sets of two levels; the first is played once.
    for (int i = 0; i < 3; ++i) {
      auto set = std::make_shared<Level::LevelsSet>();
      // With two levels to a set, levels 1 and 2 belong to set 0, levels 3 and 4 to set 1, and
      // levels 5 and 6 to set 2.
      set->levels.resize(2);
      sets.sets.push_back(set);
    }
    sets.skipSets = 1;
    Engine::Node& node = scene.CreateNode("Environment");
    settings = &node.AddComponent<Engine::RenderSettings>();
    // A colour that neither sky defines, used to check that showing a sky leaves it alone.
    settings->environment.fogColor = {0.1f, 0.2f, 0.3f};
    sky = &node.AddComponent<SkyBySet>();
    // Two skies for three sets, so the last set has to wrap round: index 2 modulo 2 is sky 0.
    sky->SetSkies({Sky({1, 0, 0}, {0, 1, 0}), Sky({0, 0, 1}, {1, 1, 0})});
  }
  void TearDown() override {
    // Detached before the fixture destroys the store, so DataSaver is not left with a dangling
    // pointer.
    Others::DataSaver::SetStore(nullptr);
    std::filesystem::remove_all(folder);
  }
  glm::vec3 Top() const { return settings->environment.skyTopColor; }
};

}  // namespace

TEST_F(SkyBySetTest, TheSkyFollowsTheSetAsLevelsAreWonAndCyclesThroughTheSkies) {
  Level::LevelsManager levels(sets);
  levels.Initialize();
  // The manager is handed over directly here, while the saved-level test gets it through the
  // container.
  sky->SetLevels(&levels);
  // The settings are read after a frame has run, since it is the component's update that copies
  // the colours over.
  loop.Run(1);
  EXPECT_EQ(Top(), glm::vec3(1, 0, 0));
  EXPECT_EQ(settings->environment.skyBottomColor, glm::vec3(0, 1, 0));
  // Colours a sky leaves out keep the scene's.
  EXPECT_EQ(settings->environment.fogColor, glm::vec3(0.1f, 0.2f, 0.3f));

  levels.NextLevel();  // level 2, still the first set
  loop.Run(1);
  EXPECT_EQ(Top(), glm::vec3(1, 0, 0));
  levels.NextLevel();  // level 3: the second set
  loop.Run(1);
  EXPECT_EQ(Top(), glm::vec3(0, 0, 1));
  EXPECT_EQ(sky->ShownSet(), 1);
  // No frame runs between these two wins, so the sky goes from set 1 straight to set 2 and has to
  // follow the current set without counting changes.
  levels.NextLevel();
  levels.NextLevel();  // level 5: the third set, more sets than skies: the first sky again
  loop.Run(1);
  // ShownSet gives the index of the set, not of the sky: it is 2 while sky 0 is on screen.
  EXPECT_EQ(sky->ShownSet(), 2);
  EXPECT_EQ(Top(), glm::vec3(1, 0, 0));
}

TEST_F(SkyBySetTest, ASavedLevelShowsItsSetsSkyFromTheFirstFrame) {
  // Written to the store directly in its encrypted form, and before Initialize, which reads it.
  // Level numbers start at 1, so level 4 is the last of the second set.
  store->SetString("LevelKey", Others::DataSaver::Encrypt("4"));
  Level::LevelsManager levels(sets);
  levels.Initialize();
  // If the save were not understood, the sky check below would fail for a reason unrelated to the
  // sky, so the test stops here.
  ASSERT_EQ(levels.SetIndex(), 1);
  Engine::Di::Container container;
  container.BindInstance(levels);
  // Gives the bound manager to the components already in the scene, so the sky has it before its
  // first frame.
  container.InjectScene(scene);
  loop.Run(1);
  EXPECT_EQ(Top(), glm::vec3(0, 0, 1));
}

TEST_F(SkyBySetTest, ThePreviewSetIsShownWithoutALevelsManagerAndBadSkiesAreRejected) {
  Engine::Assets::ComponentRegistry registry;
  const std::filesystem::path root = folder / "assets";
  // An output stream does not create missing folders, so this has to exist before a prefab is
  // written.
  std::filesystem::create_directories(root / "prefabs");
  Engine::Assets::AssetDatabase database(root, &registry);
  Engine::RegisterRenderAssets(database, registry);
  Game::RegisterGameComponents(registry);
  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // when it is loaded.
  std::ofstream(root / "prefabs/sky.json") << R"({ "name": "Sky", "components": [
      { "type": "RenderSettings" },
      { "type": "SkyBySet", "set": 1, "skies": [ { "skyTopColor": [1, 0, 0] }, { "skyTopColor": [0, 1, 0] } ] } ] })";
  Engine::Node& node = database.Load<Engine::Assets::Prefab>("prefabs/sky")->Instantiate(scene, registry);
  loop.Run(1);
  // "set" is 1, so the second sky is shown. The colour is read from the new node, because the
  // fixture's own Environment node has its own settings.
  EXPECT_EQ(node.Get<Engine::RenderSettings>()->environment.skyTopColor, glm::vec3(0, 1, 0));

  // Each pair holds the faulty fields and the text the error must contain: no skies, a colour that
  // is not numbers, a negative set, and an unknown key, which is reported by its name.
  const char* bad[][2] = {{R"("skies": [])", "/components/0/skies"},
                          {R"("skies": [ { "skyTopColor": "blue" } ])", "/components/0/skies/0/skyTopColor"},
                          {R"("skies": [ {} ], "set": -1)", "/components/0/set"},
                          {R"("skies": [ { "skyColour": [1, 1, 1] } ])", "skyColour"}};
  int index = 0;
  for (const auto& c : bad) {
    SCOPED_TRACE(c[0]);
    const std::string path = "prefabs/bad" + std::to_string(index++);
    std::ofstream(root / (path + ".json"))
        << R"({ "name": "Bad", "components": [ { "type": "SkyBySet", )" << c[0] << " } ] }";
    try {
      database.Load<Engine::Assets::Prefab>(path);
      ADD_FAILURE() << "loaded without an error";
    } catch (const Engine::Assets::AssetError& error) {
      // The message has to name the file with its extension, although the prefab was asked for
      // without it.
      EXPECT_NE(std::string(error.what()).find(path + ".json"), std::string::npos) << error.what();
      EXPECT_NE(std::string(error.what()).find(c[1]), std::string::npos) << error.what();
    }
  }
}
