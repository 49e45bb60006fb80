// The proof of the shipped levels: the careful bot wins every level of one pass through the
// level list, headless, each level its own test so that they run side by side and a failure
// names the level, its set and what stopped the bot.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app/bot/BotAttempt.h"
#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace {

const fs::path kAssets = fs::path(RAPPEL_SOURCE_DIR) / "assets";

// Levels in one pass through the shipped sets, counted from the files themselves (the test
// list is made before any session opens); 0 when they cannot be read, which the game's own
// loading tests report.
int ShippedLevelCount() {
  try {
    std::ifstream listFile(kAssets / "settings/levels.json");
    const nlohmann::json list = nlohmann::json::parse(listFile);
    int count = 0;
    for (const auto& set : list.at("sets")) {
      std::ifstream setFile(kAssets / (set.get<std::string>() + ".json"));
      count += static_cast<int>(nlohmann::json::parse(setFile).at("levels").size());
    }
    return count;
  } catch (const std::exception&) {
    return 0;
  }
}

struct ShippedLevels : testing::TestWithParam<int> {};

}  // namespace

TEST_P(ShippedLevels, CarefulBotWins) {
  Engine::Log::SetInfoEnabled(false);
  const int level = GetParam();
  const fs::path saveDir = fs::temp_directory_path() /
                           ("rappel-proof-" + std::to_string(::getpid()) + "-" + std::to_string(level));
  fs::remove_all(saveDir);
  App::Bot::AttemptOptions options;
  options.base.saveDir = saveDir.string();
  options.level = level;
  App::Bot::AttemptResult result;
  std::string error;
  int status = 0;
  const bool played = App::Bot::PlayAttempt(options, result, error, status);
  fs::remove_all(saveDir);
  ASSERT_TRUE(played) << error;
  EXPECT_TRUE(result.won) << "level " << level << " (level " << result.levelInSet << " of " << result.set
                          << ") was not won by the careful bot: stopped by " << result.stoppedBy
                          << " on floor " << result.floor << "; watch it with: rappel --bot --level "
                          << level;
}

INSTANTIATE_TEST_SUITE_P(Proof, ShippedLevels, testing::Range(1, ShippedLevelCount() + 1),
                         [](const testing::TestParamInfo<int>& info) {
                           return "Level" + std::to_string(info.param);
                         });
