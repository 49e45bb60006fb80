#include <gtest/gtest.h>

#include "HelicopterFixture.h"
#include "support/AllocationCounter.h"

using namespace HelicopterTest;
using Phase = Gameplay::Obstacles::Helicopter::Phase;

namespace {

struct HelicopterBehaviourTest : HelicopterFixture {
  Engine::Node& LightA(Helicopter& helicopter) { return *helicopter.SpotLights()[0]; }
  Engine::Node& LightB(Helicopter& helicopter) { return *helicopter.SpotLights()[1]; }
  bool StateIs(Helicopter& helicopter, const char* name) {
    return helicopter.GetAnimator()->GetCurrentStateInfo(0).IsName(name);
  }
  void ExpectWaiting(Helicopter& helicopter) {
    EXPECT_EQ(helicopter.CurrentPhase(), Phase::Waiting);
    EXPECT_FALSE(LightA(helicopter).ActiveSelf());
    EXPECT_FALSE(LightB(helicopter).ActiveSelf());
    EXPECT_FALSE(helicopter.Trigger().ActiveSelf());
    EXPECT_FALSE(helicopter.LightSequence().IsActive());
  }
  // Activated and run until the sweep is playing.
  Helicopter& Sweeping() {
    Helicopter& helicopter = Spawn();
    Activate(helicopter);
    EXPECT_TRUE(RunUntil([&] { return helicopter.CurrentPhase() == Phase::Sweeping; }, 2.0f));
    return helicopter;
  }
};

}  // namespace

TEST_F(HelicopterBehaviourTest, FreshCloneWaitsWithLightsAndCatchVolumeOff) {
  Helicopter& helicopter = Spawn();
  ExpectWaiting(helicopter);
  Run(4.0f);  // nothing happens without Activate
  ExpectWaiting(helicopter);
  EXPECT_TRUE(StateIs(helicopter, "Waiting"));
}

TEST_F(HelicopterBehaviourTest, ActivateArrivesThenLightsUpAfterTheArrivalStateLength) {
  Helicopter& helicopter = Spawn();
  Activate(helicopter);
  EXPECT_TRUE(StateIs(helicopter, "Arrive"));  // entered in the frame of the trigger
  EXPECT_EQ(helicopter.CurrentPhase(), Phase::Arriving);
  Run(0.9f);  // the arrival (1 s) is playing; the 3 s of the waiting state do not count
  EXPECT_EQ(helicopter.CurrentPhase(), Phase::Arriving);
  EXPECT_FALSE(LightA(helicopter).ActiveSelf());
  ASSERT_TRUE(RunUntil([&] { return helicopter.CurrentPhase() == Phase::Sweeping; }, 0.2f));
  EXPECT_TRUE(LightA(helicopter).ActiveSelf());
  EXPECT_TRUE(LightB(helicopter).ActiveSelf());
  EXPECT_FALSE(helicopter.Trigger().ActiveSelf());
  // Each light is put at the sweep's first yaw at once and keeps its own pitch.
  EXPECT_NEAR(SignedYaw(LightA(helicopter)), -40.0f, 1e-3f);
  EXPECT_NEAR(SignedYaw(LightB(helicopter)), -40.0f, 1e-3f);
  EXPECT_NEAR(LightB(helicopter).LocalEulerAngles().x, 20.0f, 1e-3f);
}

TEST_F(HelicopterBehaviourTest, BeamThatNeverMeetsTheRobberSweepsBackAndForthInStep) {
  Helicopter& helicopter = Sweeping();
  float lowest = 0.0f, highest = 0.0f;
  int turns = 0;
  float previous = SignedYaw(LightA(helicopter)), direction = 0.0f;
  for (int frame = 0; frame < 6 * 60; ++frame) {  // six sweeps
    loop.Step(kFrame);
    const float yaw = SignedYaw(LightA(helicopter));
    ASSERT_NEAR(SignedYaw(LightB(helicopter)), yaw, 1e-3f);
    ASSERT_NEAR(LightB(helicopter).LocalEulerAngles().x, 20.0f, 1e-3f);
    lowest = std::min(lowest, yaw);
    highest = std::max(highest, yaw);
    const float step = yaw - previous;
    if (step != 0.0f && direction != 0.0f && (step > 0.0f) != (direction > 0.0f)) ++turns;
    if (step != 0.0f) direction = step;
    previous = yaw;
  }
  EXPECT_NEAR(lowest, -40.0f, 0.5f);
  EXPECT_NEAR(highest, 40.0f, 0.5f);
  EXPECT_GE(turns, 5);
  EXPECT_EQ(helicopter.CurrentPhase(), Phase::Sweeping);
  EXPECT_FALSE(helicopter.Trigger().ActiveSelf());
}

TEST_F(HelicopterBehaviourTest, BeamThatFindsTheRobberLocksOntoHimAndPlacesTheCatchVolume) {
  PlaceRobber({0.0f, 0.0f, 5.0f});  // straight ahead of light A, halfway through its sweep
  Helicopter& helicopter = Sweeping();
  ASSERT_TRUE(RunUntil([&] { return helicopter.CurrentPhase() == Phase::Locked; }, 1.5f));
  EXPECT_FALSE(helicopter.LightSequence().IsActive());
  Engine::Node& trigger = helicopter.Trigger();
  EXPECT_TRUE(trigger.ActiveSelf());
  // At the point of contact: on the robber's surface, on the side the beam came from.
  EXPECT_NEAR(glm::distance(trigger.Position(), robber.Position()), 0.3f, 0.02f);
  EXPECT_LT(trigger.Position().x, 0.0f);

  // The lights stay where the sweep brought them: short of pointing straight at him.
  const float yawA = SignedYaw(LightA(helicopter)), yawB = SignedYaw(LightB(helicopter));
  EXPECT_LT(yawA, -1.0f);
  EXPECT_GT(yawA, -12.0f);
  const glm::vec3 catchPoint = trigger.Position();
  Run(2.0f);
  EXPECT_EQ(SignedYaw(LightA(helicopter)), yawA);
  EXPECT_EQ(SignedYaw(LightB(helicopter)), yawB);
  EXPECT_EQ(trigger.Position(), catchPoint);
  EXPECT_EQ(helicopter.CurrentPhase(), Phase::Locked);

  // The robber meets an "Obstacle" volume that belongs to no officer.
  ASSERT_FALSE(robberTriggers.entered.empty());
  EXPECT_EQ(&robberTriggers.entered.front()->GetNode(), &trigger);
  EXPECT_EQ(trigger.Tag(), "Obstacle");
}

TEST_F(HelicopterBehaviourTest, CatchVolumeStaysAtTheHitWhenTheRobberMovesOn) {
  // During a boost the robber ignores the volume and drops on: the lock holds all the same.
  PlaceRobber({0.0f, 0.0f, 5.0f});
  Helicopter& helicopter = Sweeping();
  ASSERT_TRUE(RunUntil([&] { return helicopter.CurrentPhase() == Phase::Locked; }, 1.5f));
  const glm::vec3 catchPoint = helicopter.Trigger().Position();
  PlaceRobber({0.0f, -6.0f, 5.0f});
  Run(1.0f);
  EXPECT_EQ(helicopter.CurrentPhase(), Phase::Locked);
  EXPECT_TRUE(helicopter.Trigger().ActiveSelf());
  EXPECT_EQ(helicopter.Trigger().Position(), catchPoint);
  EXPECT_FALSE(helicopter.LightSequence().IsActive());
}

TEST_F(HelicopterBehaviourTest, OnlyTheFirstLightCatches) {
  // In light B's path (3 up, pitched 20 down: 1.18 up at 5 ahead), above light A's.
  PlaceRobber({0.0f, 3.0f - 5.0f * std::tan(glm::radians(20.0f)), 5.0f});
  Helicopter& helicopter = Sweeping();
  Run(3.0f);
  EXPECT_EQ(helicopter.CurrentPhase(), Phase::Sweeping);
  EXPECT_FALSE(helicopter.Trigger().ActiveSelf());
  EXPECT_TRUE(robberTriggers.entered.empty());
}

TEST_F(HelicopterBehaviourTest, ResetFromEveryPhaseGoesBackToWaiting) {
  struct Case {
    const char* name;
    float activeSeconds;  // < 0: never activated
    bool robberInBeam;
    Phase before;
  };
  const Case cases[] = {
      {"never activated", -1.0f, false, Phase::Waiting},
      {"arriving", 0.5f, false, Phase::Arriving},
      {"sweeping", 1.5f, false, Phase::Sweeping},
      {"locked", 2.5f, true, Phase::Locked},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlaceRobber(c.robberInBeam ? glm::vec3(0.0f, 0.0f, 5.0f) : glm::vec3(30.0f, 0.0f, 0.0f));
    Helicopter& helicopter = Spawn({0.0f, 0.0f, 0.0f});
    if (c.activeSeconds >= 0.0f) {
      Activate(helicopter);
      Run(c.activeSeconds);
    }
    ASSERT_EQ(helicopter.CurrentPhase(), c.before);

    helicopter.Reset();
    EXPECT_TRUE(helicopter.GetAnimator()->IsTriggerSet(Engine::StringToHash("Reset")));
    ExpectWaiting(helicopter);
    loop.Step(kFrame);
    EXPECT_TRUE(StateIs(helicopter, "Waiting"));
    // A light wait that was pending lights nothing afterwards.
    Run(3.0f);
    ExpectWaiting(helicopter);
    EXPECT_EQ(ActiveTweens(), 0);

    // Woken again, it sweeps once more, with one sweep only.
    PlaceRobber({30.0f, 0.0f, 0.0f});
    Activate(helicopter);
    ASSERT_TRUE(RunUntil([&] { return helicopter.CurrentPhase() == Phase::Sweeping; }, 2.0f));
    EXPECT_EQ(ActiveTweens(), 1);
    EXPECT_FALSE(helicopter.Trigger().ActiveSelf());

    helicopter.Reset();
    helicopter.Push();
    loop.Step(kFrame);
  }
}

TEST_F(HelicopterBehaviourTest, AfterAResetTheCatchVolumeWaitsForANewHit) {
  PlaceRobber({0.0f, 0.0f, 5.0f});
  Helicopter& helicopter = Sweeping();
  ASSERT_TRUE(RunUntil([&] { return helicopter.CurrentPhase() == Phase::Locked; }, 1.5f));
  const glm::vec3 firstHit = helicopter.Trigger().Position();

  helicopter.Reset();
  PlaceRobber({-2.0f, 0.0f, 4.0f});  // further left, nearer
  Run(0.5f);
  Activate(helicopter);
  ASSERT_TRUE(RunUntil([&] { return helicopter.CurrentPhase() == Phase::Sweeping; }, 2.0f));
  EXPECT_FALSE(helicopter.Trigger().ActiveSelf());
  ASSERT_TRUE(RunUntil([&] { return helicopter.CurrentPhase() == Phase::Locked; }, 1.5f));
  EXPECT_TRUE(helicopter.Trigger().ActiveSelf());
  EXPECT_NEAR(glm::distance(helicopter.Trigger().Position(), robber.Position()), 0.3f, 0.02f);
  EXPECT_GT(glm::distance(helicopter.Trigger().Position(), firstHit), 1.0f);
}

TEST_F(HelicopterBehaviourTest, ActivatingTwiceWithoutAResetKeepsOneSweep) {
  Helicopter& helicopter = Sweeping();
  Activate(helicopter);  // while hovering: the light wait lasts the hover state's 2 s
  Run(2.5f);
  EXPECT_EQ(helicopter.CurrentPhase(), Phase::Sweeping);
  EXPECT_EQ(ActiveTweens(), 1);
  // The second wake request is not left over to fly a reset helicopter in again.
  helicopter.Reset();
  Run(1.0f);
  EXPECT_TRUE(StateIs(helicopter, "Waiting"));
}

TEST_F(HelicopterBehaviourTest, GivenBackToThePoolMidSweepItStopsAndComesBackWaiting) {
  Helicopter& helicopter = Sweeping();
  helicopter.Push();
  EXPECT_TRUE(helicopter.IsInPool());
  EXPECT_FALSE(helicopter.LightSequence().IsActive());
  EXPECT_FALSE(LightA(helicopter).ActiveSelf());
  PlaceRobber({0.0f, 0.0f, 5.0f});  // where the beam would have found him
  Run(2.0f);
  EXPECT_EQ(ActiveTweens(), 0);
  EXPECT_TRUE(robberTriggers.entered.empty());

  Helicopter& again = Spawn({0.0f, 10.0f, 0.0f});
  EXPECT_EQ(&again, &helicopter);
  ExpectWaiting(again);
  loop.Step(kFrame);
  EXPECT_TRUE(StateIs(again, "Waiting"));
  Activate(again);  // a reused clone wakes without a reset first
  EXPECT_TRUE(RunUntil([&] { return again.CurrentPhase() == Phase::Sweeping; }, 2.0f));
}

TEST_F(HelicopterBehaviourTest, ActivateOnASwitchedOffHelicopterDoesNothing) {
  Helicopter& helicopter = Spawn();
  helicopter.GetNode().SetActive(false);
  helicopter.Activate();
  Run(2.0f);
  EXPECT_EQ(helicopter.CurrentPhase(), Phase::Waiting);
  EXPECT_EQ(ActiveTweens(), 0);
}

#if !defined(__SANITIZE_ADDRESS__)
TEST_F(HelicopterBehaviourTest, SweepingFramesAllocateNothing) {
  Helicopter& helicopter = Sweeping();
  Run(0.5f);
  ::Test::AllocationCounter counter;
  Run(2.0f);
  EXPECT_EQ(counter.Count(), 0u);
  EXPECT_EQ(helicopter.CurrentPhase(), Phase::Sweeping);
}
#endif
