// The level bot plays the real game scene, headless, on levels made for one thing each: it
// reaches the car down a straight drop, around air conditioners and by a searchlight, kicks
// an officer for a boost and picks loot on the way; the same seed plays the same attempt; in
// demo mode it goes on from the result panel to the next level.
#include <gtest/gtest.h>

#include <filesystem>

#include "TestLevels.h"
#include "app/bot/BotAttempt.h"
#include "app/bot/LevelBot.h"
#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "game/character/states/PickBonusState.h"
#include "game/flow/AState.h"
#include "game/flow/GameStatesManager.h"
#include "game/level/LevelsManager.h"
#include "game/obstacles/police/Police.h"
#include "support/AllocationCounter.h"

namespace fs = std::filesystem;
using App::Bot::AttemptResult;
using E2eTest::UseLevels;

namespace {

struct LevelBotTest : testing::Test {
  fs::path saveDir = fs::temp_directory_path() / ("rappel-bot-" + std::to_string(::getpid()));
  void SetUp() override {
    Engine::Log::SetInfoEnabled(false);
    fs::remove_all(saveDir);
  }
  void TearDown() override { fs::remove_all(saveDir); }

  AttemptResult Play(const nlohmann::json& level, App::Bot::BotSkill skill = App::Bot::BotSkill::Careful(),
                     std::uint64_t seed = 1) {
    App::Bot::AttemptOptions options;
    options.base.saveDir = saveDir.string();
    options.skill = skill;
    options.seed = seed;
    AttemptResult result;
    std::string error;
    int status = 0;
    EXPECT_TRUE(App::Bot::PlayAttempt(options, result, error, status, UseLevels({level}))) << error;
    return result;
  }
};

std::string Describe(const AttemptResult& result) {
  return result.won ? "won" : "stopped by " + result.stoppedBy + " on floor " + std::to_string(result.floor);
}

}  // namespace

TEST_F(LevelBotTest, DescendsAStraightDropToTheCar) {
  const AttemptResult result = Play({{"floors", 6}});
  ASSERT_TRUE(result.won) << Describe(result);
  // Six floors of 3 and a basement at 2.5 a second, with no waiting: about 7.5 seconds.
  EXPECT_GT(result.winTime, 6.0f);
  EXPECT_LT(result.winTime, 9.0f);
  EXPECT_EQ(result.set, "levels/e2e");
  EXPECT_EQ(result.levelInSet, 1);
}

TEST_F(LevelBotTest, SteersAroundAirConditioners) {
  const AttemptResult result =
      Play({{"floors", 8},
            {"obstacles",
             {{{"floor", 7}, {"mid", "AirConditioner"}},
              {{"floor", 5}, {"left", "AirConditioner"}, {"right", "AirConditioner"}},
              {{"floor", 4}, {"mid", "AirConditioner"}},
              {{"floor", 2}, {"left", "AirConditioner"}, {"mid", "AirConditioner"}}}}});
  EXPECT_TRUE(result.won) << Describe(result);
}

TEST_F(LevelBotTest, PassesASearchlightBetweenAirConditioners) {
  // Floor 4 leaves only its middle, where the helicopter's light sweeps.
  const AttemptResult result = Play(
      {{"floors", 8},
       {"obstacles",
        {{{"floor", 4}, {"left", "AirConditioner"}, {"mid", "Helicopter"}, {"right", "AirConditioner"}}}}});
  EXPECT_TRUE(result.won) << Describe(result);
}

TEST_F(LevelBotTest, KicksAnOfficerForABoostAndPicksLoot) {
  int kicks = 0;
  int picks = 0;
  const auto kick = Gameplay::Obstacles::Police::OnPunched.Subscribe([&](glm::vec3) { ++kicks; });
  const auto pick = Gameplay::Character::FSM::PickBonusState::OnLootPicked.Subscribe(
      [&](const Engine::Assets::Prefab*, glm::vec3) { ++picks; });
  const AttemptResult result =
      Play({{"floors", 9},
            {"obstacles", {{{"floor", 7}, {"left", "PoliceRight"}}, {{"floor", 3}, {"mid", "Bonus"}}}}});
  Gameplay::Obstacles::Police::OnPunched.Unsubscribe(kick);
  Gameplay::Character::FSM::PickBonusState::OnLootPicked.Unsubscribe(pick);
  EXPECT_TRUE(result.won) << Describe(result);
  EXPECT_EQ(kicks, 1);
  EXPECT_EQ(picks, 1);
}

TEST_F(LevelBotTest, TheSameSeedPlaysTheSameAttempt) {
  const nlohmann::json level = {
      {"floors", 8},
      {"obstacles",
       {{{"floor", 6}, {"mid", "Helicopter"}}, {{"floor", 3}, {"left", "Bonus"}, {"right", "PoliceLeft"}}}}};
  const AttemptResult first = Play(level, App::Bot::BotSkill::Careless(), 7);
  const AttemptResult second = Play(level, App::Bot::BotSkill::Careless(), 7);
  EXPECT_EQ(first.frames, second.frames);
  EXPECT_EQ(first.won, second.won);
  EXPECT_EQ(first.winTime, second.winTime);
  EXPECT_EQ(first.stoppedBy, second.stoppedBy);
}

TEST_F(LevelBotTest, InDemoModeItGoesOnFromTheResultPanelToTheNextLevel) {
  App::Options options;
  options.headless = true;
  options.bot = true;
  options.saveDir = saveDir.string();
  int status = 0;
  std::string error;
  auto session = App::Session::Open(options, status, error, UseLevels({{{"floors", 3}}, {{"floors", 4}}}));
  ASSERT_TRUE(session) << error;
  auto& levels = session->Container().Resolve<Level::LevelsManager>();
  bool playedSecond = false;
  for (int frame = 0; frame < 60 * 60 && !playedSecond; ++frame) {
    session->Step();
    const auto* top = Managers::GameStatesManager::Instance()->TopState();
    playedSecond = levels.Level() == 2 && top && top->Name() == States::State::Game;
  }
  EXPECT_TRUE(playedSecond) << "the bot did not start level 2 within a minute of play";
}

#if !defined(__SANITIZE_ADDRESS__)
// The bot looks, plans and queues its finger on every frame of a descent without touching the
// heap once its buffers have grown (the rule of the game's own per-frame code). The bot is
// driven by hand here, so that only its own work is counted.
TEST_F(LevelBotTest, SteadyDescentFramesOfTheBotAllocateNothing) {
  App::Options options;
  options.headless = true;
  options.saveDir = saveDir.string();
  int status = 0;
  std::string error;
  auto session = App::Session::Open(
      options, status, error,
      UseLevels({{{"floors", 30},
                  {"obstacles",
                   {{{"floor", 27}, {"left", "PoliceLeft"}, {"right", "Bonus"}},
                    {{"floor", 26}, {"mid", "AirConditioner"}},
                    {{"floor", 24}, {"left", "AirConditioner"}, {"right", "AirConditioner"}},
                    {{"floor", 22}, {"mid", "Helicopter"}}}}}}));
  ASSERT_TRUE(session) << error;
  App::Bot::LevelBot bot(session->GetScene(), session->Container(), App::Bot::BotSkill::Careful(), 1);
  const auto frame = [&] {
    bot.QueueFrame(1.0f / 60.0f);
    session->Step();
  };
  for (int i = 0; i < 60 * 20 && bot.View().State() != App::Bot::RobberState::Move; ++i) frame();
  ASSERT_EQ(bot.View().State(), App::Bot::RobberState::Move);
  for (int i = 0; i < 120; ++i) frame();  // warm: the planner's buffers grow to their size
  std::size_t allocations = 0;
  for (int i = 0; i < 240; ++i) {
    {
      ::Test::AllocationCounter counter;
      bot.QueueFrame(1.0f / 60.0f);
      allocations += counter.Count();
    }
    session->Step();
  }
  EXPECT_EQ(allocations, 0u);
  EXPECT_EQ(bot.View().State(), App::Bot::RobberState::Move);
}
#endif
