/*
 * Feeds synthetic frame times to a RenderScaleController and checks the scale it settles on, with
 * no renderer or clock involved. The main test is table-driven: a case is a run of stretches
 * played into one fresh controller, so a stretch starts from the state the earlier ones left. The
 * smaller tests cover a fixed scale, the return to adapting, unusable times, the budget and a
 * restart. Frame counts are mostly built from the controller's own constants, because what matters
 * is the exact frame on which the scale moves.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "engine/render/RenderScaleController.h"

using Engine::RenderScaleController;

namespace {

// `frames` frames of `ms` milliseconds each, and the scale expected once they are in.
struct Stretch {
  int frames;
  float ms;
  // Compared only after the stretch's last frame, so a change inside a stretch goes unseen. To pin
  // a change to one frame, split the stretch into n - 1 frames with the old scale and 1 frame with
  // the new.
  float scaleAfter;
};

struct Case {
  const char* name;
  std::vector<Stretch> stretches;
};

// At 60 Hz a frame is late past 17.5 ms (the budget and 5 %). Room to go from 0.75 to
// 0.875 means the slowest frame, grown by (0.875 / 0.75)^2, stays within 85 % of 16.7 ms:
// 10.4 ms at most; 0.875 to 1 needs 10.8 ms.
constexpr float kBudget = 1.0f / 60.0f;
constexpr float kLateAfter = kBudget * 1.05f;
constexpr int kSettle = RenderScaleController::kSettleFrames;
// Some table rows use plain numbers instead, such as the 3 + 1 late frames of the burst case or
// the 98 + 2 rhythm. Those do not follow a change of these constants and need rechecking by hand.
constexpr int kLower = RenderScaleController::kLateToLower;

// Frames that lower the scale one step from a fresh window: the settling ones, then just
// enough late ones.
Stretch LateStep(float scaleAfter, float ms = 30.0f) { return {kSettle + kLower, ms, scaleAfter}; }

}  // namespace

TEST(RenderScaleController, FollowsFrameTimesOneStepAtATime) {
  constexpr int kWindow = RenderScaleController::kWindow;
  constexpr int kFirstTry = RenderScaleController::kFirstTryFrames;
  // Counted from a change of scale: the settling frames are not judged, so they come on top of the
  // frames that must show room.
  const int room = kSettle + RenderScaleController::kRoomFrames;
  const int firstTry = kSettle + kFirstTry;
  // From 40 ms frames to 30 ms ones at 0.875 (faster, still late) and to 0.75: each step paid.
  const Stretch toThreeQuarters[] = {LateStep(0.875f, 40.0f), {kSettle + kWindow, 30.0f, 0.75f}};
  // Puts the two steps down to 0.75 in front of a case's own stretches. The prefix ends on the
  // very frame that lowers the scale, so the first stretch added starts with the settling frames.
  const auto then = [&](std::initializer_list<Stretch> more) {
    std::vector<Stretch> all(std::begin(toThreeQuarters), std::end(toThreeQuarters));
    all.insert(all.end(), more);
    return all;
  };
  // The 8 ms and 13 ms frames are both on time but differ in room. Going from 0.875 to 1, 8 ms
  // grows to 8 x (1 / 0.875)^2 = 10.4 ms, within the 14.2 ms allowed, while 13 ms grows to 17.0 ms
  // and must wait out the calm. After a step down that did not pay, the wait of kFirstTry frames,
  // then twice that, runs from the change itself, settling frames included.
  const Case cases[] = {
      {"frames on time keep the full scale", {{600, 12.0f, 1.0f}}},
      {"late frames lower one step, then another once the first paid, never below 0.75",
       {LateStep(0.875f, 40.0f),
        {kSettle + kWindow - 1, 30.0f, 0.875f},
        {1, 30.0f, 0.75f},
        {600, 25.0f, 0.75f}}},
      {"one late frame fewer than it takes does not lower", {{kSettle + kLower - 1, 30.0f, 1.0f}}},
      {"a single spike does not lower",
       {{100, 12.0f, 1.0f}, {1, 250.0f, 1.0f}, {100, 12.0f, 1.0f}, {1, 250.0f, 1.0f}, {100, 12.0f, 1.0f}}},
      {"late frames spread thinner than the window does not lower",
       {{kSettle, 12.0f, 1.0f},
        {1, 30.0f, 1.0f},
        {20, 12.0f, 1.0f},
        {1, 30.0f, 1.0f},
        {20, 12.0f, 1.0f},
        {1, 30.0f, 1.0f},
        {kWindow, 12.0f, 1.0f},
        {1, 30.0f, 1.0f},
        {20, 12.0f, 1.0f}}},
      {"the frames right after a change are not judged",
       {LateStep(0.875f), {kSettle, 30.0f, 0.875f}, {200, 14.0f, 0.875f}}},
      {"a step down that does not make frames faster goes back, and waits longer each time",
       {LateStep(0.875f),
        {kSettle + kWindow - 1, 30.0f, 0.875f},
        {1, 30.0f, 1.0f},
        {kFirstTry - 1, 30.0f, 1.0f},
        {1, 30.0f, 0.875f},
        {kSettle + kWindow - 1, 29.0f, 0.875f},
        {1, 29.0f, 1.0f},
        {2 * kFirstTry - 1, 30.0f, 1.0f},
        {1, 30.0f, 0.875f}}},
      {"a burst of hitches that lowered the scale does not make the step look paid",
       {{kSettle + 56, 16.0f, 1.0f},
        {3, 200.0f, 1.0f},
        {1, 200.0f, 0.875f},
        {kSettle + kWindow - 1, 16.0f, 0.875f},
        {1, 16.0f, 1.0f}}},
      {"clear room raises a step at a time",
       then({{room - 1, 8.0f, 0.75f}, {1, 8.0f, 0.875f}, {room, 8.0f, 1.0f}})},
      {"frames on time without clear room stay until the calm lasts",
       {LateStep(0.875f), {firstTry - 1, 13.0f, 0.875f}, {1, 13.0f, 1.0f}}},
      {"late frames now and then put off a try without room",
       {LateStep(0.875f),
        {98, 13.0f, 0.875f},
        {2, 25.0f, 0.875f},
        {98, 13.0f, 0.875f},
        {2, 25.0f, 0.875f},
        {98, 13.0f, 0.875f},
        {2, 25.0f, 0.875f},
        {98, 13.0f, 0.875f},
        {2, 25.0f, 0.875f}}},
      {"a slow frame in the window is no room",
       {LateStep(0.875f), {room - 1, 8.0f, 0.875f}, {1, 16.0f, 0.875f}, {kWindow - 1, 8.0f, 0.875f}}},
      {"a step up late again goes back and waits twice as long",
       {LateStep(0.875f),
        {firstTry, 13.0f, 1.0f},
        LateStep(0.875f),
        // Measured room no longer raises: only the doubled calm does.
        {firstTry, 8.0f, 0.875f},
        {kFirstTry, 8.0f, 1.0f}}},
      {"a step up that holds makes the next one quick again",
       then({{firstTry, 13.0f, 0.875f},
             LateStep(0.75f),
             {kSettle + 2 * kFirstTry, 13.0f, 0.875f},
             {RenderScaleController::kTrialFrames, 8.0f, 0.875f},
             {room, 8.0f, 1.0f}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new controller per case, since doubled waits and a half-filled window would otherwise leak
    // into the next one.
    RenderScaleController controller;
    controller.SetBudget(kBudget, kLateAfter);
    int frame = 0;
    for (const Stretch& stretch : c.stretches) {
      for (int i = 0; i < stretch.frames; ++i) controller.AddFrame(stretch.ms / 1000.0f);
      frame += stretch.frames;
      // A wrong scale makes the later stretches meaningless, hence ASSERT. It leaves the whole
      // test, so the cases after a failing one do not run.
      ASSERT_FLOAT_EQ(controller.Scale(), stretch.scaleAfter) << "after frame " << frame;
    }
  }
}

TEST(RenderScaleController, AFixedScaleIgnoresTheFrames) {
  struct FixedCase {
    float asked;
    float held;
  };
  // Requests are clamped to 0.75..1 and NaN becomes full scale, but 0.8 is held as it is, not
  // rounded to a step.
  for (const FixedCase& c :
       {FixedCase{1.0f, 1.0f}, FixedCase{0.8f, 0.8f}, FixedCase{0.75f, 0.75f}, FixedCase{0.5f, 0.75f},
        FixedCase{2.0f, 1.0f}, FixedCase{std::numeric_limits<float>::quiet_NaN(), 1.0f}}) {
    RenderScaleController controller;
    controller.Fix(c.asked);
    EXPECT_FALSE(controller.Adapts());
    for (int i = 0; i < 200; ++i) EXPECT_FALSE(controller.AddFrame(0.1f));
    // Long runs of both kinds, 100 ms and then 1 ms, so that neither lateness nor room moves a
    // fixed scale.
    for (int i = 0; i < 2000; ++i) controller.AddFrame(0.001f);
    EXPECT_FLOAT_EQ(controller.Scale(), c.held) << "asked " << c.asked;
  }
}

TEST(RenderScaleController, AdaptingAgainStartsAtTheStepAtOrBelowTheHeldScale) {
  RenderScaleController controller;
  controller.Fix(0.8f);
  controller.Adapt();
  EXPECT_TRUE(controller.Adapts());
  // 0.8 lies between the steps 0.75 and 0.875. The move down happens in Adapt itself, before a
  // frame is added.
  EXPECT_FLOAT_EQ(controller.Scale(), 0.75f);
  // Its window starts afresh: the settling frames are not judged.
  for (int i = 0; i < kSettle; ++i) controller.AddFrame(0.004f);
  EXPECT_FLOAT_EQ(controller.Scale(), 0.75f);
}

TEST(RenderScaleController, TimesThatAreNoTimesAreIgnored) {
  RenderScaleController controller;
  const float nonsense[] = {0.0f, -0.02f, std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity()};
  for (int i = 0; i < 100; ++i)
    for (float seconds : nonsense) EXPECT_FALSE(controller.AddFrame(seconds));
  EXPECT_FLOAT_EQ(controller.Scale(), 1.0f);
  // ...and they did not take the settling frames' place.
  for (int i = 0; i < kSettle + kLower - 1; ++i) controller.AddFrame(0.03f);
  // Had the nonsense used up the settling, all of these 30 ms frames would be judged and the scale
  // would drop. As it is, kLower - 1 of them count, one too few.
  EXPECT_FLOAT_EQ(controller.Scale(), 1.0f);
}

TEST(RenderScaleController, TheBudgetDecidesWhatIsLate) {
  // At 30 Hz a 25 ms frame is on time.
  RenderScaleController slow;
  slow.SetBudget(1.0f / 30.0f, 1.05f / 30.0f);
  for (int i = 0; i < 600; ++i) slow.AddFrame(0.025f);
  EXPECT_FLOAT_EQ(slow.Scale(), 1.0f);
  // A late measure below the budget is taken as the budget.
  RenderScaleController strict;
  // Taken literally, 1 ms would make the 16 ms frames below late; against the 16.7 ms budget they
  // are on time.
  strict.SetBudget(kBudget, 0.001f);
  for (int i = 0; i < 600; ++i) strict.AddFrame(0.016f);
  EXPECT_FLOAT_EQ(strict.Scale(), 1.0f);
}

TEST(RenderScaleController, ARestartForgetsTheFramesBeforeIt) {
  RenderScaleController controller;
  for (int i = 0; i < kSettle; ++i) controller.AddFrame(0.012f);
  // One late frame short of lowering: without the restart, the next 30 ms frame would tip it.
  for (int i = 0; i < kLower - 1; ++i) controller.AddFrame(0.03f);
  controller.Restart();
  for (int i = 0; i < kSettle; ++i) controller.AddFrame(0.03f);  // settling again: not judged
  for (int i = 0; i < kLower - 1; ++i) controller.AddFrame(0.03f);
  EXPECT_FLOAT_EQ(controller.Scale(), 1.0f);
  // The last late frame needed shows that the restart emptied the count but left judging on, and
  // that 30 ms is late under the default budget.
  controller.AddFrame(0.03f);
  EXPECT_FLOAT_EQ(controller.Scale(), 0.875f);
}
