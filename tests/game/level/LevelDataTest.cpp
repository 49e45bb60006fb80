/*
 * Writes JSON level data into a temporary assets folder, loads it through the asset database and
 * checks either the resulting objects or the text of the AssetError thrown. Valid data goes
 * through the fixture's own database, whose cache makes shared objects comparable by pointer.
 * Broken data goes through a new database per case, because the cases of a test reuse one file
 * name. The shipped data is copied into the same folder and loaded with stub prefabs. A file must
 * be written before the Load that reaches it, directly or through a reference.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "LevelAssetsFixture.h"
#include "engine/assets/Prefab.h"
#include "game/level/LevelsManager.h"

using Level::AdditionType;
using Level::LevelsManager;
using Level::LevelsSet;

namespace {
// Derives only to name the suite. Each test gets a new fixture object, and with it an emptied root
// folder, an empty cache and a new save store.
struct LevelDataTest : LevelTest::LevelAssetsFixture {};
}  // namespace

// One load covers both ways to write a record: naming a layout file through "info", or giving the
// slots inline. It also covers what a level inherits from its set.
TEST_F(LevelDataTest, SetWithInlineAndSharedLayouts) {
  Write("levels/floors/pair", R"({ "left": "PoliceRight", "right": "PoliceLeft" })");
  // The obstacles are authored on floors 5, 2, 4, 2 so that sorting has work to do. The second
  // level omits both "building" and "obstacles", and the third overrides the set's building.
  Write("levels/set", R"({
    "building": "levels/buildings/stub",
    "levels": [
      { "floors": 6, "obstacles": [
          { "floor": 5, "info": "levels/floors/pair" },
          { "floor": 2, "mid": "Bonus" },
          { "floor": 4, "right": "AirConditioner", "left": "Helicopter" },
          { "floor": 2, "left": "AirConditioner" } ] },
      { "floors": 0 },
      { "floors": 3, "building": "levels/buildings/other", "obstacles": [ { "floor": 3, "info": "levels/floors/pair" } ] }
    ] })");
  // Holds the same three templates as the stub style, so the pointer inequality at the end of the
  // test shows that styles are told apart by path, not by content.
  Write(
      "levels/buildings/other",
      R"({ "roof": "prefabs/stub/roof", "floor": "prefabs/stub/floor", "basement": "prefabs/stub/basement" })");
  auto set = database.Load<LevelsSet>("levels/set");
  ASSERT_EQ(set->levels.size(), 3u);

  const Level::LevelInfo& first = set->levels[0];
  EXPECT_EQ(first.floors, 6);
  // Loading the path again yields the cached object, so this compares pointers and not contents.
  EXPECT_EQ(first.building, database.Load<Level::Building::BuildingInfo>("levels/buildings/stub"));
  EXPECT_EQ(first.building->roof->Name(), "Roof");
  EXPECT_EQ(first.building->floor->Name(), "Floor");
  EXPECT_EQ(first.building->basement->Name(), "Basement");
  // Sorted by floor; the two floor-2 records keep their authored order.
  ASSERT_EQ(first.obstacles.size(), 4u);
  // Floors authored as 5, 2, 4, 2 come out as 2, 2, 4, 5. The "Bonus" record was authored before
  // the other floor-2 record, so it must be at index 0; an unstable sort could swap the two.
  const int floors[] = {2, 2, 4, 5};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(first.obstacles[i].floor, floors[i]);
  EXPECT_EQ(first.obstacles[0].info->mid, AdditionType::Bonus);
  EXPECT_EQ(first.obstacles[0].info->left, AdditionType::None);
  EXPECT_EQ(first.obstacles[1].info->left, AdditionType::AirConditioner);
  // Slot numbers run 0 left, 1 mid, 2 right. This record names "right" before "left" in the JSON,
  // so the keys decide the slot and not their order.
  EXPECT_EQ(first.obstacles[2].info->Slot(0), AdditionType::Helicopter);
  EXPECT_EQ(first.obstacles[2].info->Slot(1), AdditionType::None);
  EXPECT_EQ(first.obstacles[2].info->Slot(2), AdditionType::AirConditioner);
  // A shared layout is one object for every record naming it.
  EXPECT_EQ(first.obstacles[3].info, set->levels[2].obstacles[0].info);
  EXPECT_EQ(first.obstacles[3].info->right, AdditionType::PoliceLeft);

  // Zero floors is a valid count, the lower end of the accepted 0 to 500, and a level without
  // "obstacles" gets an empty list.
  EXPECT_EQ(set->levels[1].floors, 0);
  EXPECT_TRUE(set->levels[1].obstacles.empty());
  EXPECT_EQ(set->levels[1].building, first.building);  // the set's default
  EXPECT_NE(set->levels[2].building, first.building);
}

// Each case breaks one rule and must fail with a message that leads an author to the spot.
TEST_F(LevelDataTest, BrokenLevelDataIsRejectedWithFileAndPath) {
  struct Case {
    const char* what;
    const char* file;  // written as levels/bad
    // A fragment to find in the message, not the whole text, so a case pins only the part that
    // matters to it.
    const char* message;
  };
  // Paths count from 0 and follow the authored order, while floors count from 1. In the doubled
  // window case, records 0 and 2 both take the left window of floor 2, and the message names
  // obstacles/2, although sorting by floor would put that record at index 1. Record 1 uses the
  // left window too, but on floor 3, so it doesn't clash.
  const Case cases[] = {
      {"empty set", R"({ "building": "levels/buildings/stub", "levels": [] })",
       "levels/bad.json: /levels: a level set holds at least one level"},
      {"no levels at all", R"({ "building": "levels/buildings/stub" })", "levels/bad.json: "},
      {"floor above the building",
       R"({ "building": "levels/buildings/stub", "levels": [ { "floors": 3 }, { "floors": 4, "obstacles": [ { "floor": 5, "mid": "Bonus" } ] } ] })",
       "levels/bad.json: /levels/1/obstacles/0/floor: floor 5 is outside the building (floors 1..4)"},
      {"floor zero",
       R"({ "building": "levels/buildings/stub", "levels": [ { "floors": 4, "obstacles": [ { "floor": 0, "mid": "Bonus" } ] } ] })",
       "/levels/0/obstacles/0/floor: floor 0 is outside"},
      {"unknown obstacle type",
       R"({ "building": "levels/buildings/stub", "levels": [ { "floors": 4, "obstacles": [ { "floor": 2, "left": "Dragon" } ] } ] })",
       "levels/bad.json: /levels/0/obstacles/0/left"},
      {"numeric obstacle type",
       R"({ "building": "levels/buildings/stub", "levels": [ { "floors": 4, "obstacles": [ { "floor": 2, "left": 3 } ] } ] })",
       "/levels/0/obstacles/0/left"},
      {"both a layout and slots",
       R"({ "building": "levels/buildings/stub", "levels": [ { "floors": 4, "obstacles": [ { "floor": 2, "left": "Bonus", "info": "levels/floors/x" } ] } ] })",
       "/levels/0/obstacles/0: give either"},
      {"record with nothing in it",
       R"({ "building": "levels/buildings/stub", "levels": [ { "floors": 4, "obstacles": [ { "floor": 2 } ] } ] })",
       "/levels/0/obstacles/0: an obstacle record needs"},
      {"typo in a key",
       R"({ "building": "levels/buildings/stub", "levels": [ { "floors": 4, "obstacles": [ { "floor": 2, "rigth": "Bonus" } ] } ] })",
       "rigth"},
      {"negative floor count", R"({ "building": "levels/buildings/stub", "levels": [ { "floors": -1 } ] })",
       "/levels/0/floors: a building has 0 to 500 floors, found -1"},
      // Start-up grows with the floor count; a slip of a few digits would hang it silently.
      {"an absurd floor count",
       R"({ "building": "levels/buildings/stub", "levels": [ { "floors": 2147483647 } ] })",
       "/levels/0/floors: a building has 0 to 500 floors, found 2147483647"},
      {"one window taken twice",
       R"({ "building": "levels/buildings/stub", "levels": [ { "floors": 4, "obstacles": [ { "floor": 2, "left": "Bonus" }, { "floor": 3, "left": "Bonus" }, { "floor": 2, "left": "AirConditioner", "right": "Bonus" } ] } ] })",
       "/levels/0/obstacles/2: the left window taken twice on floor 2 (also in the record at obstacles/0)"},
      {"two helicopters on one floor",
       R"({ "building": "levels/buildings/stub", "levels": [ { "floors": 4, "obstacles": [ { "floor": 2, "mid": "Helicopter" }, { "floor": 2, "left": "Helicopter" } ] } ] })",
       "/levels/0/obstacles/1: a second helicopter on floor 2"},
      {"no building anywhere", R"({ "levels": [ { "floors": 4 } ] })",
       "/levels/0: missing required field \"building\""},
      {"missing floor layout file",
       R"({ "building": "levels/buildings/stub", "levels": [ { "floors": 4, "obstacles": [ { "floor": 2, "info": "levels/floors/none" } ] } ] })",
       "levels/floors/none"},
      {"building style missing a template",
       R"({ "building": "levels/buildings/half", "levels": [ { "floors": 4 } ] })",
       "levels/buildings/half.json: /: missing required field \"basement\""},
  };
  // Stays on disk for all cases, since only levels/bad is rewritten. The error for it must name
  // half.json, where the field is missing, and not the set that refers to it.
  Write("levels/buildings/half", R"({ "roof": "prefabs/stub/roof", "floor": "prefabs/stub/floor" })");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Declared before the database that takes its address, so it is destroyed after it. It can
    // stay empty because the stub prefabs have a name and no components.
    Engine::Assets::ComponentRegistry components;
    Engine::Assets::AssetDatabase fresh(root, &components);  // nothing cached from the last case
    Game::RegisterGameAssetLoaders(fresh);
    Write("levels/bad", c.file);
    // If nothing is thrown, ErrorOf records a failure and returns an empty string, so the search
    // below fails as well, under the case's trace.
    const std::string message = ErrorOf([&] { fresh.Load<LevelsSet>("levels/bad"); });
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
}

// "skipSets" is checked as an index into "sets": with one set only 0 is valid, so both 1 and -1
// are refused.
TEST_F(LevelDataTest, BrokenSettingsAreRejectedWithFileAndPath) {
  // A valid set, so that the cases naming it can fail only through the settings around it.
  Write("levels/one", R"({ "building": "levels/buildings/stub", "levels": [ { "floors": 2 } ] })");
  struct Case {
    const char* file;
    const char* message;
  };
  const Case cases[] = {
      {R"({ "skipSets": 0, "sets": [] })", "settings/bad.json: /sets: at least one level set is needed"},
      {R"({ "skipSets": 0 })", "settings/bad.json: /: missing required field \"sets\""},
      {R"({ "skipSets": 1, "sets": ["levels/one"] })",
       "settings/bad.json: /skipSets: must name one of the 1 sets (0..0), found 1"},
      {R"({ "skipSets": -1, "sets": ["levels/one"] })", "/skipSets: must name one of"},
      {R"({ "skipSets": 0, "sets": ["levels/missing"] })", "levels/missing"},
      {R"({ "skipSet": 0, "sets": ["levels/one"] })", "skipSet"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Engine::Assets::ComponentRegistry components;
    Engine::Assets::AssetDatabase fresh(root, &components);
    Game::RegisterGameAssetLoaders(fresh);
    Write("settings/bad", c.file);
    const std::string message = ErrorOf([&] { fresh.Load<LevelsManager::Settings>("settings/bad"); });
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
}

// The level sets the game ships, with stand-ins for the building prefabs (their content is
// the building's business; here only the level data is checked).
TEST_F(LevelDataTest, ShippedLevelSetsLoad) {
  const std::filesystem::path assets = std::filesystem::path(RAPPEL_SOURCE_DIR) / "assets";
  // The fixture has already made root/levels, and the recursive copy merges into it. No overwrite
  // option is given, so a shipped file with the same path as a stub would make the copy throw.
  for (const char* folder : {"levels", "settings"})
    std::filesystem::copy(assets / folder, root / folder, std::filesystem::copy_options::recursive);
  std::set<std::string> templates;
  // The listing includes the fixture's own stub style. Its templates exist already, so the loop
  // below leaves them alone.
  for (const auto& entry : std::filesystem::directory_iterator(root / "levels/buildings")) {
    const auto style = database.LoadJson("levels/buildings/" + entry.path().stem().string());
    for (const char* key : {"roof", "floor", "basement"}) templates.insert(style.at(key).get<std::string>());
  }
  for (const std::string& path : templates)
    if (!std::filesystem::exists(root / (path + ".json")))
      Write(path, R"({ "name": ")" + std::filesystem::path(path).filename().string() + R"(" })");

  auto settings = database.Load<LevelsManager::Settings>("settings/levels");
  ASSERT_GE(settings->sets.size(), 1u);
  int levels = 0;
  for (const auto& set : settings->sets) {
    for (const auto& level : set->levels) {
      ++levels;
      EXPECT_GT(level.floors, 0);
      ASSERT_TRUE(level.building);
      for (const auto& obstacle : level.obstacles) {
        EXPECT_GE(obstacle.floor, 1);
        EXPECT_LE(obstacle.floor, level.floors);
      }
    }
  }
  EXPECT_GE(levels, 5);
  // The manager plays them from a fresh install.
  LevelsManager manager(*settings);
  // The fixture's store starts without a save file, so the manager must begin at the first level.
  // Level counts from 1, while the sets and their levels are indexed from 0.
  manager.Initialize();
  EXPECT_EQ(manager.Level(), 1);
  // Comparing addresses shows that Info hands out the loaded entry itself and not a copy.
  EXPECT_EQ(&manager.Info(), &settings->sets[0]->levels[0]);
}
