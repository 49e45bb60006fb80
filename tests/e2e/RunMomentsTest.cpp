// The moments of a run a player must be able to read, played headless on the real scene: the
// loot counted in the HUD and banked on the complete card, the roof intro skipped or
// shortened, the tutorial's hints, the kick.
#include "GameFixture.h"

#include "engine/di/Container.h"
#include "game/run/EnvironmentController.h"
#include "game/run/LootTally.h"
#include "game/run/dialogue/DialogueCloud.h"
#include "game/run/dialogue/DialogueSystem.h"

using namespace E2e;
using States::State;

namespace {

constexpr glm::vec2 kContinueButton{270.0f, 438.0f};
constexpr glm::vec2 kRetryButton{270.0f, 378.0f};

struct RunMomentsTest : GameFixture {
  bool Ended() const { return Top() == State::GameOver || Top() == State::Complete; }
  // Presses "HOLD TO PLAY" and keeps holding.
  void Play() {
    Frames(5);
    ASSERT_EQ(Top(), State::Menu);
    Press(kHoldPoint);
    Frames(1);
    ASSERT_EQ(Top(), State::Game);
  }
  // From a result card back to the menu through its button.
  void BackToMenu(glm::vec2 button) {
    Release(kHoldPoint);
    ASSERT_TRUE(
        FramesUntil([&] { return Find(Top() == State::Complete ? "UI/Complete" : "UI/GameOver"); }, 900));
    Frames(30);  // the panel pops in
    Tap(button);
    ASSERT_TRUE(FramesUntil([&] { return Top() == State::Menu; }, 120));
    Frames(60);  // the fade clears
  }
  Controllers::EnvironmentController& Environment() const {
    return session->Container().Resolve<Controllers::EnvironmentController>();
  }
  // Speech bubbles on screen now.
  int BubblesShown() const {
    const Engine::Node* container = session->Container().Resolve<Gameplay::DialogueSystem>().Container();
    int shown = 0;
    for (std::size_t i = 0; i < container->ChildCount(); ++i)
      if (const auto* cloud = container->Child(i)->Get<Gameplay::DialogueCloud>();
          cloud && !cloud->IsInPool())
        ++shown;
    return shown;
  }
  // Frames from the start press until the robber, held down, is a world unit below where the
  // roof jump leaves him: the descent has begun. `tapAt`: a second press (a tap) that many
  // frames into the run.
  int FramesToDescent(std::optional<int> tapAt = std::nullopt) {
    const float roof = Find("Robber")->Position().y;
    for (int frame = 1; frame < 600; ++frame) {
      if (tapAt && frame == *tapAt) Release(kHoldPoint);
      if (tapAt && frame == *tapAt + 1) {
        Press(kHoldPoint);
        EXPECT_GT(BubblesShown(), 0) << "the roof exchange was on when the tap came";
      }
      if (tapAt && frame == *tapAt + 3) EXPECT_EQ(BubblesShown(), 0) << "the tap closed the lines";
      Frames(1);
      if (Find("Robber")->Position().y < roof - 3.0f) return frame;
    }
    return -1;
  }
  static int SavedLoot() { return Others::DataSaver::GetIntProperty(Controllers::LootTally::LootKey, 0); }
};

}  // namespace

TEST_F(RunMomentsTest, TheHudCountsPicksAndAWinBanksTheHaulInTheSaveForTheNextLaunch) {
  levels = nlohmann::json::array(
      {{{"floors", 6},
        {"obstacles",
         nlohmann::json::parse(R"([{"floor": 4, "mid": "Bonus"}, {"floor": 2, "mid": "Bonus"}])")}},
       {{"floors", 6},
        {"obstacles", nlohmann::json::parse(
                          R"([{"floor": 4, "mid": "Bonus"}, {"floor": 2, "mid": "AirConditioner"}])")}}});
  Launch();
  Frames(5);
  EXPECT_FALSE(Find("UI/HUD/Loot/Content")) << "no counter at the menu";
  Play();
  Frames(2);
  EXPECT_EQ(Label("UI/HUD/Loot/Content/Count"), "0");
  std::vector<std::string> counts{"0"};
  ASSERT_TRUE(FramesUntil([&] {
    if (Find("UI/HUD/Loot/Content") && Label("UI/HUD/Loot/Content/Count") != counts.back())
      counts.push_back(Label("UI/HUD/Loot/Content/Count"));
    return Ended();
  }));
  ASSERT_EQ(Top(), State::Complete);
  EXPECT_EQ(counts, (std::vector<std::string>{"0", "1", "2"}));
  EXPECT_EQ(SavedLoot(), 2) << "banked with the level, before the car has left";
  ASSERT_TRUE(FramesUntil([&] { return Find("UI/Complete") != nullptr; }, 900));
  EXPECT_EQ(Label("UI/Complete/Card/Haul/Count"), "+2");
  EXPECT_EQ(Label("UI/Complete/Card/LootTotal"), "TOTAL LOOT 2");
  EXPECT_EQ(SavedLevel(), 2);

  // The next launch keeps the total; a lost attempt shows its pick but banks nothing.
  Launch();
  Play();
  ASSERT_TRUE(FramesUntil([&] { return Ended(); }));
  ASSERT_EQ(Top(), State::GameOver);
  EXPECT_EQ(SavedLoot(), 2);
  BackToMenu(kRetryButton);
  EXPECT_FALSE(Find("UI/HUD/Loot/Content"));
  Play();
  Frames(2);
  EXPECT_EQ(Label("UI/HUD/Loot/Content/Count"), "0") << "a retry counts from nothing again";
}

// Every attempt once replayed three seconds of roof lines: a tap skips them, and a retry of
// the same building plays only the robber's jump (the jump still seen whole).
TEST_F(RunMomentsTest, ATapSkipsTheRoofExchangeAndARetryPlaysOnlyTheJump) {
  levels = nlohmann::json::array(
      {{{"floors", 8}, {"obstacles", nlohmann::json::parse(R"([{"floor": 2, "mid": "AirConditioner"}])")}}});
  Launch();
  Play();
  const int full = FramesToDescent();
  EXPECT_GT(full, 150) << "held through, the exchange plays whole: the start press skips nothing";
  ASSERT_TRUE(FramesUntil([&] { return Ended(); }));
  ASSERT_EQ(Top(), State::GameOver);

  BackToMenu(kRetryButton);
  Play();
  EXPECT_FALSE(Environment().IntroPlaying());
  EXPECT_EQ(BubblesShown(), 0);
  const int retry = FramesToDescent();
  EXPECT_LT(retry, full - 90) << "a retry: the jump alone, a second and a half sooner at least";
  EXPECT_GT(retry, 30) << "the jump is still seen";
  EXPECT_EQ(BubblesShown(), 0) << "no lines on a retry";
  ASSERT_TRUE(FramesUntil([&] { return Ended(); }));

  // A new building plays the exchange again; a tap in it goes straight to the jump.
  Launch();
  Play();
  EXPECT_TRUE(Environment().IntroPlaying());
  const int skipped = FramesToDescent(40);
  EXPECT_LE(skipped, retry + 1) << "the descent begins as the jump lands, as on a retry";
  EXPECT_FALSE(Environment().IntroPlaying());
  ASSERT_TRUE(FramesUntil([&] { return Ended(); }));
  EXPECT_EQ(Top(), State::GameOver) << "the skipped start plays on as usual";
}
