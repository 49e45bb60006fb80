// The slowest game speed is the same puzzle, only slower: the careful bot wins the first, a
// middle and a late shipped level at 70 % as it does at full speed.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/bot/BotAttempt.h"
#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace {

struct SlowGame : testing::TestWithParam<int> {};

App::Bot::AttemptResult Play(int level, int gameSpeed) {
  const fs::path saveDir =
      fs::temp_directory_path() / ("rappel-slow-" + std::to_string(::getpid()) + "-" + std::to_string(level) +
                                   "-" + std::to_string(gameSpeed));
  fs::remove_all(saveDir);
  App::Bot::AttemptOptions options;
  options.base.saveDir = saveDir.string();
  options.base.gameSpeed = gameSpeed;
  options.level = level;
  App::Bot::AttemptResult result;
  std::string error;
  int status = 0;
  const bool played = App::Bot::PlayAttempt(options, result, error, status);
  fs::remove_all(saveDir);
  EXPECT_TRUE(played) << error;
  return result;
}

TEST_P(SlowGame, CarefulBotWinsAtSeventyPercent) {
  Engine::Log::SetInfoEnabled(false);
  const int level = GetParam();
  const App::Bot::AttemptResult normal = Play(level, 100);
  const App::Bot::AttemptResult result = Play(level, 70);
  // The same descent takes more frames of the same length: the whole game ran slower.
  EXPECT_GT(static_cast<double>(result.frames), 1.2 * static_cast<double>(normal.frames));
  EXPECT_TRUE(result.won) << "level " << level << " at 70 % was not won by the careful bot: stopped by "
                          << result.stoppedBy << " on floor " << result.floor
                          << "; watch it with: rappel --bot --game-speed 70 --level " << level;
}

INSTANTIATE_TEST_SUITE_P(Proof, SlowGame, testing::Values(1, 20, 40),
                         [](const testing::TestParamInfo<int>& info) {
                           return "Level" + std::to_string(info.param);
                         });

}  // namespace
