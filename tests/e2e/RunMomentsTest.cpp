// The moments of a run a player must be able to read, played headless on the real scene: the
// loot counted in the HUD and banked on the complete card, the roof intro skipped or
// shortened, the tutorial's hints, the kick.
#include "GameFixture.h"

#include "game/run/LootTally.h"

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
