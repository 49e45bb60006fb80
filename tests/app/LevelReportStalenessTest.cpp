// The level report's fingerprints and the check that the committed report still describes
// the shipped levels: a level file changed without remaking the report fails CI, naming the
// levels and the command that remakes it.
#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/bot/LevelFingerprint.h"
#include "app/bot/ReportStaleness.h"

namespace {

namespace fs = std::filesystem;
using App::Bot::LevelFingerprint;
using App::Bot::ReportStaleness;
using Engine::Assets::AssetDatabase;

const fs::path kSource = RAPPEL_SOURCE_DIR;

// A missing file leaves the stream failed and the parser then throws, so the test fails instead of
// checking an empty report.
nlohmann::json ReadJson(const fs::path& path) {
  std::ifstream file(path);
  return nlohmann::json::parse(file);
}

// The levels of one pass and the second pass's first set, as LevelReport::CountLevels counts.
int DefaultReportLevels(AssetDatabase& database) {
  // The expectations further down fix the numbers: one pass has 65 levels (the tutorial's 5, then
  // downtown's 15 as levels 6 to 20, and so on) and downtown opens the second pass with 15 more,
  // which makes 80.
  const nlohmann::json& list = database.LoadJson("settings/levels");
  int count = 0;
  for (const auto& set : list.at("sets"))
    count += static_cast<int>(database.LoadJson(set.get<std::string>()).at("levels").size());
  // skipSets is an index into the sets: the second pass leaves out that many at the front, or none
  // without the key. at() throws when the index is past the end.
  const std::string again = list.at("sets").at(list.value("skipSets", 0)).get<std::string>();
  return count + static_cast<int>(database.LoadJson(again).at("levels").size());
}

// A report as --report would write it for the data in `database` (outcomes left out: the
// check reads only where each level is and its fingerprints).
nlohmann::json FreshReport(AssetDatabase& database, int levels) {
  LevelFingerprint fingerprint(database);
  nlohmann::json rows = nlohmann::json::array();
  int level = 1;
  // PlayOrder's index counts from 0 and the report from 1: level 24 has index 3 in levels/business
  // and is written as levelInSet 4. The play hash is the same in each row.
  for (const auto& [set, index] : ReportStaleness::PlayOrder(database, levels))
    rows.push_back({{"level", level++},
                    {"set", set},
                    {"levelInSet", index + 1},
                    {"levelHash", fingerprint.Level(set, index)},
                    {"playHash", fingerprint.Play()}});
  return {{"levels", rows}};
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += "  " + line + "\n";
  return text;
}

}  // namespace

// The test CI runs on the committed report.
TEST(ShippedLevelReport, MatchesTheShippedLevels) {
  AssetDatabase database(kSource / "assets");
  const nlohmann::json report = ReadJson(kSource / "docs/level-report.json");
  // The level count comes from the assets and not from the report, so a report that stops short is
  // noticed too.
  const auto problems = ReportStaleness::Check(database, report, DefaultReportLevels(database));
  EXPECT_TRUE(problems.empty()) << "docs/level-report.json is stale:\n"
                                << Joined(problems) << "remake it with: " << ReportStaleness::kRemake;
}

// One report is made from the untouched assets, then each case checks it against a database with a
// single edit. The lists are compared whole, so a level named needlessly fails as much as one left
// out.
TEST(ReportStaleness, NamesTheLevelsWhoseDataChangedSinceTheReportWasMade) {
  using Edit = std::function<void(AssetDatabase&)>;
  auto editSet = [](std::string set, std::function<void(nlohmann::json&)> change) -> Edit {
    // Captured by value: set and change are parameters of editSet, gone by the time the loop runs
    // the edit.
    return [=](AssetDatabase& database) {
      nlohmann::json json = database.LoadJson(set);
      change(json);
      database.SetJson(set, json);
    };
  };
  struct Case {
    const char* name;
    Edit edit;
    std::vector<std::string> expected;  // the problems, in order
  };
  const Case cases[] = {
      {"nothing changed", [](AssetDatabase&) {}, {}},
      {"one level's floors",
       editSet("levels/business", [](nlohmann::json& set) { set["levels"][3]["floors"] = 30; }),
       {"level 24 (levels/business #4): its data changed"}},
      // A set that comes round again is stale on both passes.
      {"a level of the set played twice",
       editSet("levels/downtown",
               [](nlohmann::json& set) {
                 // downtown #2 is level 5 + 2 = 7 on the first pass and 65 + 2 = 67 on the second.
                 set["levels"][1]["obstacles"].push_back({{"floor", 1}, {"mid", "Bonus"}});
               }),
       {"level 7 (levels/downtown #2): its data changed", "level 67 (levels/downtown #2): its data changed"}},
      {"the building style a whole set names",
       editSet("levels/oldtown", [](nlohmann::json& set) { set["building"] = "levels/buildings/brick"; }),
       [] {
         // The set's fifteen levels are 36 to 50, so level 36 is #1 (36 - 35) and level 50 is #15.
         // One key at the top of the set has to mark them all.
         std::vector<std::string> all;
         for (int level = 36; level <= 50; ++level)
           all.push_back("level " + std::to_string(level) + " (levels/oldtown #" +
                         std::to_string(level - 35) + "): its data changed");
         return all;
       }()},
      {"the robber's tuning",
       [](AssetDatabase& database) {
         // The rows all carry the play hash, yet a change to it is expected as one problem for the
         // whole report, not one per level.
         nlohmann::json logic = database.LoadJson("animators/robber/logic");
         logic["tuned"] = 1;
         database.SetJson("animators/robber/logic", logic);
       },
       {"what plays the levels changed (the robber's or the hazards' tuning, or the bot's skills)"}},
  };
  AssetDatabase shipped(kSource / "assets");
  const int levels = DefaultReportLevels(shipped);
  const nlohmann::json report = FreshReport(shipped, levels);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new database for each case keeps one case's edit out of the next.
    AssetDatabase database(kSource / "assets");
    c.edit(database);
    EXPECT_EQ(ReportStaleness::Check(database, report, levels), c.expected);
  }
}

TEST(ReportStaleness, ALevelAddedToASetMovesEveryLevelAfterIt) {
  AssetDatabase database(kSource / "assets");
  const int levels = DefaultReportLevels(database);
  const nlohmann::json report = FreshReport(database, levels);
  nlohmann::json tutorial = database.LoadJson("levels/tutorial");
  tutorial["levels"].push_back({{"floors", 9}});
  database.SetJson("levels/tutorial", tutorial);
  // The check still covers the old count. Of 80 levels, 1 to 5 stay put and 6 to 80 each hold the
  // level that used to come one earlier, which gives 75 problems, or levels - 5.
  const auto problems = ReportStaleness::Check(database, report, levels);
  ASSERT_EQ(problems.size(), static_cast<std::size_t>(levels - 5));
  EXPECT_EQ(problems.front(), "level 6 is levels/tutorial #6 now; the report played levels/downtown #1");
}

TEST(ReportStaleness, ALevelMissingFromTheReportIsNamed) {
  AssetDatabase database(kSource / "assets");
  const int levels = DefaultReportLevels(database);
  // One row short: the last, level 80, which is downtown's 15th on its second round.
  nlohmann::json report = FreshReport(database, levels - 1);
  EXPECT_EQ(ReportStaleness::Check(database, report, levels),
            std::vector<std::string>{"level " + std::to_string(levels) +
                                     " (levels/downtown #15) is not in the report"});
}

TEST(LevelFingerprint, ChangesWithWhatDecidesTheLevelAndNotWithItsSpelling) {
  // The two levels depend on different data: the first takes the set's building and a shared
  // layout, the second names its own building and spells out its window. An edit can then reach
  // one and must leave the other's hash alone.
  const nlohmann::json set = nlohmann::json::parse(R"({
    "building": "levels/buildings/brick",
    "levels": [
      { "floors": 6, "obstacles": [ { "floor": 3, "info": "levels/floors/cops-both" } ] },
      { "floors": 7, "building": "levels/buildings/glass", "obstacles": [ { "floor": 2, "left": "AirConditioner" } ] }
    ]
  })");
  AssetDatabase base(kSource / "assets");
  base.SetJson("levels/fixture", set);
  LevelFingerprint baseFingerprint(base);
  const std::string first = baseFingerprint.Level("levels/fixture", 0);
  const std::string second = baseFingerprint.Level("levels/fixture", 1);
  EXPECT_NE(first, second);
  EXPECT_EQ(first.size(), 16u);

  struct Case {
    const char* name;
    std::function<void(AssetDatabase&)> edit;
    bool firstChanges;
    bool secondChanges;
  };
  auto withSet = [&](std::function<void(nlohmann::json&)> change) {
    return [=](AssetDatabase& database) {
      nlohmann::json copy = set;
      change(copy);
      database.SetJson("levels/fixture", copy);
    };
  };
  const Case cases[] = {
      {"the floors", withSet([](nlohmann::json& s) { s["levels"][0]["floors"] = 7; }), true, false},
      {"a window", withSet([](nlohmann::json& s) { s["levels"][1]["obstacles"][0]["left"] = "PoliceLeft"; }),
       false, true},
      {"the shared layout a level names",
       [](AssetDatabase& database) {
         // The set itself is unchanged here. The first level names this layout through info, so
         // its hash has to follow that reference into the other file.
         database.SetJson("levels/floors/cops-both", {{"left", "PoliceLeft"}});
       },
       true, false},
      {"the set's building, for the level that takes it",
       withSet([](nlohmann::json& s) { s["building"] = "levels/buildings/apartment"; }), true, false},
      {"the building style's pieces",
       [](AssetDatabase& database) {
         nlohmann::json style = database.LoadJson("levels/buildings/glass");
         style["roof"] = "prefabs/building/brick/roof";
         database.SetJson("levels/buildings/glass", style);
       },
       false, true},
      {"the keys' order and the file's spacing", withSet([](nlohmann::json& s) {
         // The same values with the keys in another order. nlohmann::json keeps an object's keys
         // sorted, so both texts parse to equal data; the order of the levels array is the same in
         // both.
         s = nlohmann::json::parse(
             R"({"levels": [ {"obstacles": [{"info": "levels/floors/cops-both", "floor": 3}],
           "floors": 6}, {"obstacles": [{"left": "AirConditioner", "floor": 2}], "building": "levels/buildings/glass",
           "floors": 7} ], "building": "levels/buildings/brick"})");
       }),
       false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AssetDatabase database(kSource / "assets");
    database.SetJson("levels/fixture", set);
    c.edit(database);
    LevelFingerprint fingerprint(database);
    EXPECT_EQ(fingerprint.Level("levels/fixture", 0) != first, c.firstChanges);
    EXPECT_EQ(fingerprint.Level("levels/fixture", 1) != second, c.secondChanges);
  }
}

TEST(LevelFingerprint, AnUnreadableLevelThrowsNamingTheFile) {
  AssetDatabase database(kSource / "assets");
  LevelFingerprint fingerprint(database);
  // A set that does not exist, then an index past the end of one that does. Both have to throw, or
  // a hash of nothing could end up in a report.
  EXPECT_ANY_THROW(fingerprint.Level("levels/no-such-set", 0));
  EXPECT_ANY_THROW(fingerprint.Level("levels/tutorial", 99));
}
