// Authoring the obstacle settings: what a valid record reads, and the errors that name the
// file and JSON path of a bad one.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/animation/AnimationAssets.h"
#include "engine/animation/BehaviourRegistry.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/AssetError.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Prefab.h"
#include "engine/physics/PhysicsAssets.h"
#include "engine/render/RenderAssets.h"
#include "game/GameComponents.h"
#include "game/level/LevelRegistration.h"
#include "game/level/obstacles/ObstaclesController.h"

namespace {

using Settings = Level::ObstaclesController::Settings;

// A function-local static lives until the program ends, so the reference given to the animation
// registration outlives each fixture. Nothing is added to it here.
const Engine::BehaviourRegistry& NoBehaviours() {
  static const Engine::BehaviourRegistry behaviours;
  return behaviours;
}

// GoogleTest builds a new fixture for each test, so folder, registry and database start fresh and
// nothing loaded by one test reaches the next.
class ObstacleSettingsTest : public ::testing::Test {
 protected:
  ObstacleSettingsTest() {
    // A folder left by a run that was cut short could hold old records. Removing a path that does
    // not exist is no error, so a first run passes here too.
    std::filesystem::remove_all(root);
    Engine::RegisterRenderAssets(database, registry);
    Engine::RegisterPhysicsComponents(registry);
    Engine::RegisterAnimationAssets(database, registry, NoBehaviours());
    Game::RegisterGameComponents(registry);
    Game::RegisterGameAssetLoaders(database);
    // The check lets this work whether or not the game registration above already brought in
    // "Addition", without registering the level components a second time.
    if (!registry.Has("Addition")) Game::RegisterLevelComponents(registry);
    Game::RegisterLevelAssetLoaders(database);
    // "room" and "ac" each carry an Addition and serve as usable templates. "bare" has no
    // component, which is what the two PoolObject cases further down need.
    Write("prefabs/room", R"({ "name": "Room", "components": [ { "type": "Addition" } ] })");
    Write("prefabs/ac", R"({ "name": "Ac", "components": [ { "type": "Addition" } ] })");
    Write("prefabs/bare", R"({ "name": "Bare" })");
  }
  ~ObstacleSettingsTest() override { std::filesystem::remove_all(root); }

  // `path` is an asset path without extension, as Load takes it. Missing parent folders are
  // created, and an existing file is replaced.
  void Write(const std::string& path, const std::string& text) {
    const auto file = root / (path + ".json");
    std::filesystem::create_directories(file.parent_path());
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before a Load that follows.
    std::ofstream(file) << text;
  }

  // Each text under a path of its own: the database keeps what it has read.
  std::string ErrorOf(const std::string& text) {
    // The counter rises before use, so the first path is "settings/obstacles1". Each path still
    // contains "settings/obstacles", the text the file check looks for.
    const std::string path = "settings/obstacles" + std::to_string(++_files);
    Write(path, text);
    try {
      // Just an AssetError counts as the expected result; another exception type passes through
      // and fails the test.
      database.Load<Settings>(path);
    } catch (const Engine::Assets::AssetError& error) {
      return error.what();
    }
    // Records the failure without stopping, so the remaining cases of the table still run.
    ADD_FAILURE() << "expected an AssetError for " << text;
    return {};
  }

  // Process id plus test name keeps tests that run at the same time out of each other's folder.
  // current_test_info() is null outside a running test, so the fixture must be built by
  // GoogleTest.
  std::filesystem::path root = std::filesystem::temp_directory_path() /
                               ("rappel-obstacles-" + std::to_string(::getpid()) + "-" +
                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
  Engine::Assets::ComponentRegistry registry;
  // Must stay below `root` and `registry`: members are initialised in declaration order, and this
  // one is built from the path and the registry's address. It is also destroyed before them.
  Engine::Assets::AssetDatabase database{root, &registry};

 private:
  int _files = 0;
};

TEST_F(ObstacleSettingsTest, AValidRecordReadsEveryField) {
  Write("settings/obstacles", R"({ "showDistance": 7.5, "lightYOffset": 1.25, "helicopterZOffset": -3,
      "room": "prefabs/room", "additionTypePairs": [ { "type": "AirConditioner", "template": "prefabs/ac" } ] })");
  auto settings = database.Load<Settings>("settings/obstacles");
  EXPECT_FLOAT_EQ(settings->showDistance, 7.5f);
  EXPECT_FLOAT_EQ(settings->lightYOffset, 1.25f);
  EXPECT_FLOAT_EQ(settings->helicopterZOffset, -3.0f);
  // Asserted, not expected, because the next line dereferences the template. The size check below
  // guards the index in the same way.
  ASSERT_TRUE(settings->room);
  EXPECT_EQ(settings->room->Name(), "Room");
  ASSERT_EQ(settings->additionTypePairs.size(), 1u);
  EXPECT_EQ(settings->additionTypePairs[0].type, Level::AdditionType::AirConditioner);
  EXPECT_EQ(settings->additionTypePairs[0].templ->Name(), "Ac");
}

// Leaves out the three distances and gives an empty pair list, which loads without error.
TEST_F(ObstacleSettingsTest, ShowDistanceDefaultsToEleven) {
  Write("settings/obstacles", R"({ "room": "prefabs/room", "additionTypePairs": [] })");
  EXPECT_FLOAT_EQ(database.Load<Settings>("settings/obstacles")->showDistance, 11.0f);
}

TEST_F(ObstacleSettingsTest, BadRecordsNameTheFileAndThePath) {
  struct Case {
    const char* text;
    const char* path;     // expected in the message
    const char* problem;  // expected in the message
  };
  // Each record has one mistake. With a repeated type the second entry is blamed, hence index 1.
  // The Helicopter and Police cases name "ac", which has an Addition and nothing else.
  const Case cases[] = {
      {R"({ "additionTypePairs": [] })", "settings/obstacles", "room"},
      {R"({ "room": "prefabs/room" })", "settings/obstacles", "additionTypePairs"},
      {R"({ "room": "prefabs/bare", "additionTypePairs": [] })", "/room", "PoolObject"},
      {R"({ "room": "prefabs/room", "showDistance": -1, "additionTypePairs": [] })", "/showDistance",
       "0 or more"},
      {R"({ "room": "prefabs/room", "additionTypePairs": [
          { "type": "AirConditioner", "template": "prefabs/ac" },
          { "type": "AirConditioner", "template": "prefabs/room" } ] })",
       "/additionTypePairs/1/type", "already has a template"},
      {R"({ "room": "prefabs/room", "additionTypePairs": [ { "type": "None", "template": "prefabs/ac" } ] })",
       "/additionTypePairs/0/type", "None"},
      {R"({ "room": "prefabs/room", "additionTypePairs": [ { "type": "Helicopter", "template": "prefabs/ac" } ] })",
       "/additionTypePairs/0/template", "Helicopter"},
      {R"({ "room": "prefabs/room", "additionTypePairs": [ { "type": "PoliceLeft", "template": "prefabs/ac" } ] })",
       "/additionTypePairs/0/template", "Police"},
      {R"({ "room": "prefabs/room", "additionTypePairs": [ { "type": "Bonus", "template": "prefabs/bare" } ] })",
       "/additionTypePairs/0/template", "PoolObject"},
      {R"({ "room": "prefabs/room", "additionTypePairs": [ { "type": "Bonus" } ] })", "/additionTypePairs/0",
       "template"},
      {R"({ "room": "prefabs/room", "additionTypePairs": [ { "type": 5, "template": "prefabs/ac" } ] })",
       "/additionTypePairs/0/type", "Bonus"},
      {R"({ "room": "prefabs/room", "additionTypePairs": [], "showDistanse": 4 })", "settings/obstacles",
       "showDistanse"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string message = ErrorOf(c.text);
    // Checked for each case, since most rows name just a JSON path in their `path` column.
    EXPECT_NE(message.find("settings/obstacles"), std::string::npos) << message;
    EXPECT_NE(message.find(c.path), std::string::npos) << message;
    EXPECT_NE(message.find(c.problem), std::string::npos) << message;
  }
}

}  // namespace
