// Waking the helicopters during a run: from the top down, each when the robber is within
// showDistance above it, one per frame at most, and again after a lost run's Reset.
#include <gtest/gtest.h>

#include "ObstacleFixture.h"
#include "game/obstacles/helicopter/Helicopter.h"
#include "game/obstacles/loot/Bonus.h"
#include "game/obstacles/police/Police.h"

namespace {

using Gameplay::Obstacles::Helicopter;
using Level::AdditionType;
using ObstacleTest::Record;
using Phase = Helicopter::Phase;

class ObstacleActivationTest : public ObstacleTest::ObstacleFixture {
 protected:
  ObstacleActivationTest() {
    LoadLevel(10, {Record(8, AdditionType::Helicopter, AdditionType::None, AdditionType::None),
                   Record(3, AdditionType::None, AdditionType::Helicopter, AdditionType::None)});
    ticker.running = true;
  }

  Helicopter& Low() { return *controller.Helicopters().at(0); }
  Helicopter& High() { return *controller.Helicopters().at(1); }
  bool Awake(Helicopter& helicopter) { return helicopter.CurrentPhase() != Phase::Waiting; }

  // Lowers the robber by `step` a frame from `from` down to `to`; returns the robber height
  // at which each helicopter woke (NaN-free: -1e9 when it never did) and checks that no two
  // woke in one frame.
  std::pair<float, float> Descend(float from, float to, float step) {
    float lowAt = -1e9f, highAt = -1e9f;
    for (float y = from; y >= to; y -= step) {
      robber.SetPosition({0.0f, y, -0.8f});
      const bool lowBefore = Awake(Low()), highBefore = Awake(High());
      loop.Step(kFrame);
      const bool lowNow = !lowBefore && Awake(Low()), highNow = !highBefore && Awake(High());
      EXPECT_FALSE(lowNow && highNow) << "both woke at y " << y;
      if (lowNow) lowAt = y;
      if (highNow) highAt = y;
    }
    return {lowAt, highAt};
  }
};

TEST_F(ObstacleActivationTest, HelicoptersWakeFromTheTopDownWithinShowDistance) {
  ASSERT_EQ(controller.Helicopters().size(), 2u);
  ASSERT_LT(Low().Position().y, High().Position().y);
  EXPECT_EQ(controller.NextHelicopter(), 1);

  const float top = High().Position().y + settings->showDistance + 5.0f;
  const auto [lowAt, highAt] = Descend(top, Low().Position().y - 1.0f, 0.25f);

  // Each woke on the first frame the robber was no more than showDistance above it.
  EXPECT_LE(highAt - High().Position().y, settings->showDistance);
  EXPECT_GT(highAt + 0.25f - High().Position().y, settings->showDistance);
  EXPECT_LE(lowAt - Low().Position().y, settings->showDistance);
  EXPECT_GT(lowAt + 0.25f - Low().Position().y, settings->showDistance);
  EXPECT_GT(highAt, lowAt);
  EXPECT_LT(controller.NextHelicopter(), 0);
}

TEST_F(ObstacleActivationTest, OnlyOneWakesPerFrameEvenWhenBothAreInReach) {
  robber.SetPosition({0.0f, Low().Position().y, -0.8f});
  loop.Step(kFrame);
  EXPECT_TRUE(Awake(High()));
  EXPECT_FALSE(Awake(Low()));
  loop.Step(kFrame);
  EXPECT_TRUE(Awake(Low()));
  EXPECT_LT(controller.NextHelicopter(), 0);
}

TEST_F(ObstacleActivationTest, NothingWakesWhileTheRobberIsHigherThanShowDistance) {
  robber.SetPosition({0.0f, High().Position().y + settings->showDistance + 0.5f, -0.8f});
  for (int i = 0; i < 30; ++i) loop.Step(kFrame);
  EXPECT_FALSE(Awake(High()));
  EXPECT_FALSE(Awake(Low()));
  EXPECT_EQ(controller.NextHelicopter(), 1);
}

TEST_F(ObstacleActivationTest, ResetAfterALostRunLetsThemWakeAgain) {
  robber.SetPosition({0.0f, Low().Position().y, -0.8f});
  loop.Step(kFrame);
  loop.Step(kFrame);
  ASSERT_TRUE(Awake(High()) && Awake(Low()));

  ticker.running = false;
  controller.Reset();
  EXPECT_EQ(controller.NextHelicopter(), 1);
  EXPECT_FALSE(Awake(High()));
  EXPECT_FALSE(Awake(Low()));

  ticker.running = true;
  robber.SetPosition({0.0f, High().Position().y + 1.0f, -0.8f});
  loop.Step(kFrame);
  EXPECT_TRUE(Awake(High()));
  EXPECT_FALSE(Awake(Low()));
}

TEST_F(ObstacleActivationTest, ResetPutsLootAndOfficersBackInTheirStartState) {
  LoadLevel(4, {Record(2, AdditionType::PoliceRight, AdditionType::Bonus, AdditionType::None)});
  auto* police = dynamic_cast<Gameplay::Obstacles::Police*>(controller.Additions().at(1));
  auto* bonus = controller.Additions().at(3)->GetNode().Get<Gameplay::Obstacles::Bonus>();
  ASSERT_TRUE(police && bonus);
  police->Activate();
  bonus->Hide();
  ASSERT_TRUE(police->IsActive());

  controller.Reset();
  EXPECT_FALSE(police->IsActive());
  EXPECT_EQ(police->direction, 1);  // facing is the layout's, not the run's
  EXPECT_TRUE(bonus->GetNode().ActiveInHierarchy());
}

TEST_F(ObstacleActivationTest, WithoutACharacterNothingWakes) {
  controller.SetCharacter(nullptr);
  robber.SetPosition({0.0f, Low().Position().y, -0.8f});
  loop.Step(kFrame);
  EXPECT_FALSE(Awake(High()));
}

}  // namespace
