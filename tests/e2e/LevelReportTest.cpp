// The level report on levels of the tests' own: played on several processes it is the same
// report as on one, told level by level in order, each row with its fingerprints; a process
// that dies or an attempt that cannot start stops the report with a message naming it.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "TestLevels.h"
#include "app/Runner.h"
#include "app/bot/LevelReport.h"
#include "engine/core/Log.h"

namespace fs = std::filesystem;
using App::Bot::LevelReport;
using App::Bot::LevelSummary;
using App::Bot::ReportOptions;

namespace {

// Both tests play the same two levels through this fixture. The process id in the folder name
// keeps test processes running at once out of each other's saves.
struct LevelReportTest : testing::Test {
  fs::path saveDir = fs::temp_directory_path() / ("rappel-report-test-" + std::to_string(::getpid()));
  // A straight drop, and one with air conditioners that the careless bot may hit.
  App::Session::PrepareAssets levels =
      E2eTest::UseLevels({{{"floors", 4}},
                          {{"floors", 6},
                           {"obstacles",
                            {{{"floor", 4}, {"left", "AirConditioner"}, {"mid", "AirConditioner"}},
                             {{"floor", 2}, {"mid", "AirConditioner"}, {"right", "AirConditioner"}}}}}});

  void SetUp() override {
    Engine::Log::SetInfoEnabled(false);
    // A folder left by an earlier run that had the same process id would otherwise be picked up
    // here.
    fs::remove_all(saveDir);
  }
  void TearDown() override { fs::remove_all(saveDir); }

  // Levels 1 to 2 with three careless seeds each. Only the number of processes varies, so two
  // reports made with different values can be compared whole.
  ReportOptions Options(int jobs) const {
    ReportOptions options;
    options.base.saveDir = saveDir.string();
    options.from = 1;
    options.to = 2;
    options.seeds = 3;
    options.jobs = jobs;
    return options;
  }
};

// What the report printed as it went.
std::string Progress(std::FILE* file) {
  // The stream stands at its end after the writing, and C requires a reposition between writing
  // and reading it.
  std::rewind(file);
  std::string text;
  // The character stays an int until it is compared, so that a 0xFF byte is not taken for EOF.
  for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
  return text;
}

}  // namespace

TEST_F(LevelReportTest, SeveralProcessesWriteTheSameReportAsOne) {
  std::vector<LevelSummary> alone, together;
  std::string error;
  int status = 0;
  std::FILE* progress = std::tmpfile();
  ASSERT_TRUE(LevelReport::Play(Options(1), alone, error, status, nullptr, levels)) << error;
  ASSERT_TRUE(LevelReport::Play(Options(3), together, error, status, progress, levels)) << error;
  // Each report is given its own options, so the text may not depend on the number of processes
  // either.
  EXPECT_EQ(LevelReport::ToJson(together, Options(3)), LevelReport::ToJson(alone, Options(1)));

  ASSERT_EQ(together.size(), 2u);
  for (const LevelSummary& level : together) {
    SCOPED_TRACE(level.level);
    EXPECT_TRUE(level.careful.won);
    ASSERT_EQ(level.careless.size(), 3u);
    for (std::size_t k = 0; k < level.careless.size(); ++k) {
      // Seeds count from 1 in row order, whichever process finishes first: rows 0, 1 and 2 hold
      // seeds 1, 2 and 3.
      EXPECT_EQ(level.careless[k].seed, k + 1);
      EXPECT_EQ(level.careless[k].skill, "careless");
    }
    EXPECT_EQ(level.levelHash.size(), 16u);
    // The play hash is common to the whole report, while the level hash tells the two levels
    // apart.
    EXPECT_EQ(level.playHash, together.front().playHash);
  }
  EXPECT_NE(together[0].levelHash, together[1].levelHash);
  const std::string told = Progress(progress);
  std::fclose(progress);
  const std::size_t first = told.find("level 1 (levels/e2e #1): careful won");
  const std::size_t second = told.find("level 2 (levels/e2e #2): careful won");
  // Both finds must succeed for the order check to mean anything: a missing second line gives
  // npos, the largest value, and would pass it.
  EXPECT_NE(first, std::string::npos) << told;
  EXPECT_NE(second, std::string::npos) << told;
  EXPECT_LT(first, second) << "levels are told in order, whichever finishes first";

  const std::string json = LevelReport::ToJson(together, Options(3));
  EXPECT_NE(json.find("\"levelHash\": \"" + together[1].levelHash + "\""), std::string::npos);
  EXPECT_NE(json.find("\"playHash\""), std::string::npos);
  EXPECT_TRUE(fs::is_empty(saveDir) || !fs::exists(saveDir)) << "every attempt's save folder is removed";
}

TEST_F(LevelReportTest, AProcessThatDiesStopsTheReportNamingItsAttempt) {
  // Taken before the report starts, so that the hook below can tell a child process from the test
  // itself.
  const pid_t parent = ::getpid();
  struct Case {
    const char* name;
    App::Session::PrepareAssets prepare;
    int status;
    const char* fragment;
  };
  const Case cases[] = {
      {"a process killed",
       [&](Engine::Assets::AssetDatabase& database) {
         levels(database);
         // SIGKILL cannot be caught, so the child leaves no message of its own and the parent has
         // to name the attempt. The guard spares the test process if the hook runs there.
         if (::getpid() != parent) ::raise(SIGKILL);
       },
       App::kExitFailure, "attempt at level 1 seed 1 died of signal 9"},
      {"level data the attempt cannot load",
       [&](Engine::Assets::AssetDatabase& database) {
         levels(database);
         // Replaces the set just installed with valid JSON whose floor count is a word, so the
         // failure lies in reading the level and not in parsing.
         database.SetJson("levels/e2e", {{"levels", {{{"floors", "six"}}}}});
       },
       App::kExitBadData, "levels/e2e"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<LevelSummary> summaries;
    std::string error;
    int status = 0;
    EXPECT_FALSE(LevelReport::Play(Options(2), summaries, error, status, nullptr, c.prepare));
    EXPECT_EQ(status, c.status);
    EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
  }
}
