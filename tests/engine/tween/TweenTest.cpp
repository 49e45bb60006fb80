/*
 * Steps a TweenManager by hand and compares node positions, angles and callback counts with values
 * worked out from the ease curves. The fixture owns a scene, its manager and one node at the
 * origin; a test creates tweens, keeps the handle if it needs one, and calls Advance, which runs
 * one pass per frame. A tween reads its start value in its first pass, not at creation, so what a
 * test does in between matters. The last test drives the same manager through a FrameLoop, where
 * time scales come in.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/loop/FrameLoop.h"
#include "engine/tween/TweenManager.h"

using namespace Engine;

namespace {

// tweens and node are references taken from scene in their initialisers, so scene must be declared
// first.
struct TweenTest : testing::Test {
  Scene scene;
  TweenManager& tweens = scene.GetOrAddSystem<TweenManager>();
  Node& node = scene.CreateNode("Mover");

  // Both arguments get the same step, so scaled and unscaled time agree here. Advance(0.1f, 105)
  // is 105 passes of 0.1 s, not one of 10.5 s.
  void Advance(float seconds, int frames = 1) {
    for (int i = 0; i < frames; ++i) tweens.Advance(seconds, seconds);
  }
};

}  // namespace

// --- single tweens ------------------------------------------------------------------------------

TEST_F(TweenTest, StartsAtTheNextPassFromTheLiveValueWithTheDefaultEase) {
  Tween tween = tweens.MoveX(node, 10.0f, 1.0f);
  EXPECT_EQ(node.Position().x, 0.0f);    // nothing happens at creation
  node.SetPosition({2.0f, 0.0f, 0.0f});  // honoured: the start is read at the first advance
  Advance(0.5f);
  // OutQuad at 0.5 is 0.75; the first advance already moves by the full delta.
  EXPECT_NEAR(node.Position().x, 2.0f + 8.0f * 0.75f, 1e-5f);
  EXPECT_TRUE(tween.IsActive());
}

TEST_F(TweenTest, FinalAdvanceClampsToTheEndAndCallsUpdateBeforeComplete) {
  std::vector<std::string> calls;
  Tween tween = tweens.LocalMoveY(node, 3.0f, 1.0f)
                    .SetEase(Ease::Linear)
                    .OnUpdate([&] { calls.push_back("update " + std::to_string(node.LocalPosition().y)); })
                    .OnComplete([&] { calls.push_back("complete"); })
                    .OnKill([&] { calls.push_back("kill"); });
  Advance(0.6f);
  // 0.6 + 0.6 overshoots the duration by 0.2 s. This pass writes exactly 3, not 3.6, then calls
  // update, complete and kill; with the first pass's update at 1.8 that makes four calls.
  Advance(0.6f);
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[1], "update " + std::to_string(3.0f));
  EXPECT_EQ(calls[2], "complete");
  EXPECT_EQ(calls[3], "kill");
  EXPECT_EQ(node.LocalPosition().y, 3.0f);
  EXPECT_FALSE(tween.IsActive());
  Advance(0.5f);
  EXPECT_EQ(calls.size(), 4u);
}

TEST_F(TweenTest, OneAxisMovesCombineWithOtherAxes) {
  tweens.MoveX(node, 4.0f, 1.0f).SetEase(Ease::Linear);
  tweens.MoveY(node, -2.0f, 1.0f).SetEase(Ease::Linear);
  Advance(0.5f);
  // This z belongs to neither tween. A tween that wrote back a whole vector saved at its start
  // would reset z to 0 and undo the other tween's axis.
  node.SetPosition({node.Position().x, node.Position().y, 7.0f});  // script writes z meanwhile
  Advance(0.5f);
  EXPECT_FLOAT_EQ(node.Position().x, 4.0f);
  EXPECT_FLOAT_EQ(node.Position().y, -2.0f);
  EXPECT_FLOAT_EQ(node.Position().z, 7.0f);
}

TEST_F(TweenTest, WorldAndLocalTargetsWriteTheirOwnSpace) {
  Node& parent = scene.CreateNode("Parent");
  parent.SetPosition({10.0f, 0.0f, 0.0f});
  Node& child = scene.CreateNode("Child", &parent);
  // The parent stands at x = 10, so world x = 1 needs local x = 1 - 10 = -9, while local x = 1
  // ends at world x = 11. One advance covers the whole duration, so the ease plays no part.
  tweens.Move(child, {1.0f, 2.0f, 3.0f}, 1.0f);
  Node& other = scene.CreateNode("Other", &parent);
  tweens.LocalMove(other, {1.0f, 2.0f, 3.0f}, 1.0f);
  tweens.LocalScale(node, {2.0f, 2.0f, 2.0f}, 1.0f);
  Advance(1.0f);
  EXPECT_NEAR(child.Position().x, 1.0f, 1e-5f);
  EXPECT_NEAR(child.LocalPosition().x, -9.0f, 1e-5f);
  EXPECT_NEAR(other.Position().x, 11.0f, 1e-5f);
  EXPECT_EQ(node.LocalScale(), glm::vec3(2.0f));
}

TEST_F(TweenTest, FloatTweenGoesThroughGetterAndSetter) {
  float value = 1.0f;
  int reads = 0;
  tweens
      .To(
          [&] {
            ++reads;
            return value;
          },
          [&](float v) { value = v; }, 5.0f, 2.0f)
      .SetEase(Ease::Linear);
  // Halfway through the 2 s the value is 1 + (5 - 1) * 0.5 = 3.
  Advance(1.0f);
  EXPECT_FLOAT_EQ(value, 3.0f);
  Advance(1.0f);
  EXPECT_FLOAT_EQ(value, 5.0f);
  EXPECT_EQ(reads, 1);  // the getter gives the start value only
}

TEST_F(TweenTest, LocalRotateTakesTheShortestWayPerAxis) {
  node.SetLocalEulerAngles({0.0f, 350.0f, 0.0f});
  tweens.LocalRotate(node, {0.0f, 370.0f, 0.0f}, 1.0f).SetEase(Ease::Linear);  // 370 = 10: +20 degrees
  // Half of +20 degrees from 350 is 360, read back as 0. Going the long way, from 350 down to 10,
  // would be at 180 here.
  Advance(0.5f);
  EXPECT_NEAR(node.LocalEulerAngles().y, 0.0f, 1e-3f);
  Advance(0.5f);
  EXPECT_NEAR(node.LocalEulerAngles().y, 10.0f, 1e-3f);

  // 0 -> 360 is no turn at all.
  tweens.LocalRotate(node, {0.0f, 370.0f, 0.0f}, 1.0f);
  Advance(0.5f);
  EXPECT_NEAR(node.LocalEulerAngles().y, 10.0f, 1e-3f);
}

TEST_F(TweenTest, FromWritesTheStartAtOnce) {
  node.SetLocalEulerAngles({0.0f, 90.0f, 0.0f});
  // From replaces the live start: 20 to 60 is at 40 halfway, where starting from the live 90 would
  // give 75.
  tweens.LocalRotate(node, {0.0f, 60.0f, 0.0f}, 1.0f)
      .From(glm::vec3(0.0f, 20.0f, 0.0f))
      .SetEase(Ease::Linear);
  EXPECT_NEAR(node.LocalEulerAngles().y, 20.0f, 1e-3f);
  Advance(0.5f);
  EXPECT_NEAR(node.LocalEulerAngles().y, 40.0f, 1e-3f);
}

TEST_F(TweenTest, DelayPostponesTheStartAndHandsOnTheRestOfTheFrame) {
  Tween tween = tweens.MoveX(node, 10.0f, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f);
  Advance(0.4f);
  node.SetPosition({4.0f, 0.0f, 0.0f});  // read when the delay is over
  Advance(0.2f);                         // 0.1 s into the tween
  // The passes add up to 0.6 s: 0.5 s for the delay, and the 0.1 s left over moves the tween to
  // 4.6. Elapsed counts from the end of the delay.
  EXPECT_NEAR(node.Position().x, 4.0f + 6.0f * 0.1f, 1e-5f);
  EXPECT_NEAR(tween.Elapsed(), 0.1f, 1e-6f);
}

// --- loops --------------------------------------------------------------------------------------

TEST_F(TweenTest, YoyoLoopsPlayOddLoopsBackwards) {
  int steps = 0, completes = 0;
  tweens.MoveX(node, 10.0f, 1.0f)
      .SetEase(Ease::InQuad)
      .SetLoops(2, LoopType::Yoyo)
      .OnStepComplete([&] { ++steps; })
      .OnComplete([&] { ++completes; });
  Advance(0.5f);
  EXPECT_NEAR(node.Position().x, 2.5f, 1e-5f);  // InQuad(0.5) = 0.25
  // Reversed time samples the ease at 1 - 0.25 = 0.75, giving 5.625. Easing the way back afresh
  // would give 10 * (1 - 0.0625) = 9.375.
  Advance(0.75f);
  // 0.25 s into the backward loop: the same ease reversed in time, InQuad(0.75).
  EXPECT_NEAR(node.Position().x, 10.0f * 0.5625f, 1e-5f);
  EXPECT_EQ(steps, 1);
  Advance(1.0f);
  EXPECT_EQ(node.Position().x, 0.0f);
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, RestartLoopsAndEndlessLoops) {
  Tween restart = tweens.MoveX(node, 10.0f, 1.0f).SetEase(Ease::Linear).SetLoops(3);
  Advance(1.25f);
  EXPECT_NEAR(node.Position().x, 2.5f, 1e-4f);
  // This single pass goes from 1.25 s to 3.25 s, over the ends of the second and third loops. The
  // tween stays at 10 and does not wrap to the start.
  Advance(2.0f);
  EXPECT_FALSE(restart.IsActive());
  EXPECT_EQ(node.Position().x, 10.0f);

  int completes = 0, steps = 0;
  Node& other = scene.CreateNode("Other");
  // A count of -1 loops without end: legs still report OnStepComplete, but OnComplete stays
  // silent, even when Kill(true) stops the tween.
  Tween endless = tweens.MoveY(other, 1.0f, 0.5f)
                      .SetEase(Ease::Linear)
                      .SetLoops(-1, LoopType::Yoyo)
                      .OnComplete([&] { ++completes; })
                      .OnStepComplete([&] { ++steps; });
  Advance(0.1f, 105);  // 10.5 s = 21 legs
  EXPECT_TRUE(endless.IsActive());
  EXPECT_EQ(completes, 0);
  EXPECT_EQ(steps, 21);
  EXPECT_NEAR(other.Position().y, 1.0f, 1e-4f);  // the 21st leg (index 20) plays forwards
  endless.Kill(true);                            // endless loops have no end to jump to
  EXPECT_FALSE(endless.IsActive());
  EXPECT_EQ(completes, 0);
}

// --- speed-based --------------------------------------------------------------------------------

TEST_F(TweenTest, SpeedBasedDurationIsDistanceOverSpeedFixedAtStart) {
  struct Case {
    const char* name;
    Tween tween;
    float expected;
  };
  Node& a = scene.CreateNode("A");
  Node& b = scene.CreateNode("B");
  Node& c = scene.CreateNode("C");
  a.SetPosition({0.0f, 3.0f, 0.0f});
  c.SetLocalEulerAngles({0.0f, 10.0f, 0.0f});
  // The last argument, otherwise a duration, is a speed once SetSpeedBased is called. The expected
  // seconds are the distance from the live start divided by that speed; the rotation goes the
  // short way, 10 to -10, so 20 degrees and not 340.
  Case cases[] = {
      {"one axis", tweens.MoveY(a, -7.0f, 5.0f).SetSpeedBased(), 2.0f},            // |Δ| 10 at 5/s
      {"vector", tweens.Move(b, {3.0f, 4.0f, 0.0f}, 2.0f).SetSpeedBased(), 2.5f},  // length 5 at 2/s
      {"rotation", tweens.LocalRotate(c, {0.0f, 350.0f, 0.0f}, 10.0f).SetSpeedBased(), 2.0f},  // 20° at 10°/s
  };
  for (Case& k : cases) EXPECT_EQ(k.tween.Duration(), 0.0f) << k.name << ": unknown before the start";
  Advance(0.5f);
  for (Case& k : cases) EXPECT_NEAR(k.tween.Duration(), k.expected, 1e-5f) << k.name;
  a.SetPosition({0.0f, 100.0f, 0.0f});  // a later change of distance does not change the duration
  // 0.5 + 1.4 = 1.9 s is still short of the 2 s fixed in the first pass. Measured again from y =
  // 100 the duration would be 107 / 5 = 21.4 s.
  Advance(1.4f);
  EXPECT_TRUE(cases[0].tween.IsActive());
  Advance(0.1f);
  EXPECT_FALSE(cases[0].tween.IsActive());
  EXPECT_EQ(a.Position().y, -7.0f);
}

TEST_F(TweenTest, SpeedBasedWithNoSpeedOrNoDistanceCompletesAtOnce) {
  LogCapture log;
  int completes = 0;
  // Speed 0 gives no usable duration, and distance 0 at speed 3 lasts 0 s. Both complete in the
  // first pass, however short, and this one still lands on its target.
  tweens.MoveX(node, 5.0f, 0.0f).SetSpeedBased().OnComplete([&] { ++completes; });
  tweens.MoveX(scene.CreateNode("Still"), 0.0f, 3.0f).SetSpeedBased().OnComplete([&] { ++completes; });
  Advance(0.01f);
  EXPECT_EQ(completes, 2);
  EXPECT_EQ(node.Position().x, 5.0f);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "speed"));
}

// --- kill and handles ---------------------------------------------------------------------------

TEST_F(TweenTest, KillWithoutCompletingFreezesInPlaceAndSkipsOnComplete) {
  int completes = 0, kills = 0;
  Tween tween =
      tweens.MoveX(node, 10.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++completes; }).OnKill([&] {
        ++kills;
      });
  Advance(0.5f);
  tween.Kill();
  EXPECT_FALSE(tween.IsActive());
  Advance(1.0f);
  EXPECT_FLOAT_EQ(node.Position().x, 5.0f);
  EXPECT_EQ(completes, 0);
  EXPECT_EQ(kills, 1);
}

TEST_F(TweenTest, KillCompletingJumpsToTheEndAndCallsUpdateThenComplete) {
  std::vector<std::string> calls;
  Tween tween = tweens.MoveX(node, 10.0f, 1.0f).OnUpdate([&] { calls.push_back("update"); }).OnComplete([&] {
    calls.push_back("complete");
  });
  tween.Kill(true);  // before its first advance: the start is read, then the end written
  EXPECT_EQ(node.Position().x, 10.0f);
  EXPECT_EQ(calls, (std::vector<std::string>{"update", "complete"}));
}

TEST_F(TweenTest, StaleHandlesStayHarmlessWhenTheirRecordIsReused) {
  Tween first = tweens.MoveX(node, 1.0f, 0.1f);
  Advance(0.2f);  // completes; its record is recycled
  ASSERT_FALSE(first.IsActive());
  Node& other = scene.CreateNode("Other");
  // If the stale handle reached this tween, Kill would end it, InQuad would leave x at 2.5 instead
  // of 5, and Pause would leave it at 0.
  Tween second = tweens.MoveX(other, 10.0f, 1.0f).SetEase(Ease::Linear);
  first.Kill();  // must not touch the new tween in the reused slot
  first.SetEase(Ease::InQuad);
  first.Pause();
  Advance(0.5f);
  EXPECT_TRUE(second.IsActive());
  EXPECT_FLOAT_EQ(other.Position().x, 5.0f);
  EXPECT_FALSE(Tween().IsActive());
  Tween().Kill();
}

TEST_F(TweenTest, HandlesOutliveTheirManager) {
  Tween tween;
  {
    Scene other;
    Node& n = other.CreateNode("N");
    tween = Tweens::MoveX(n, 1.0f, 1.0f);
    EXPECT_TRUE(tween.IsActive());
  }
  // The inner scene and its manager are gone, so the handle must find that out without reaching
  // into freed memory.
  EXPECT_FALSE(tween.IsActive());
  tween.Kill();
}

TEST_F(TweenTest, KillFromInsideItsOwnCallbackStopsIt) {
  // Declared before it is assigned so that the callback can capture it by reference; the callback
  // first runs in a pass, when the handle is set.
  Tween tween;
  int updates = 0, completes = 0;
  tween = tweens.MoveX(node, 10.0f, 1.0f)
              .OnUpdate([&] {
                ++updates;
                tween.Kill(true);  // re-entrant completion must not loop
              })
              .OnComplete([&] { ++completes; });
  Advance(0.1f);
  EXPECT_EQ(node.Position().x, 10.0f);
  EXPECT_EQ(updates, 2);  // the pass's update, then the completing jump's
  EXPECT_EQ(completes, 1);
  Advance(0.1f);
  EXPECT_EQ(updates, 2);
}

TEST_F(TweenTest, KillAllOfANodeLeavesOtherTweensRunning) {
  Node& other = scene.CreateNode("Other");
  tweens.MoveX(node, 1.0f, 1.0f);
  tweens.MoveY(node, 1.0f, 1.0f);
  Tween kept = tweens.MoveX(other, 1.0f, 1.0f);
  EXPECT_EQ(Tweens::Kill(node), 2);
  EXPECT_TRUE(kept.IsActive());
  Advance(0.1f);
  EXPECT_EQ(tweens.ActiveCount(), 1);
}

TEST_F(TweenTest, PausedTweensHoldTheirPlace) {
  Tween tween = tweens.MoveX(node, 10.0f, 1.0f).SetEase(Ease::Linear);
  Advance(0.25f);
  tween.Pause();
  EXPECT_FALSE(tween.IsPlaying());
  // Paused time must not count: 0.25 s on either side of the pause gives x = 5, while counting
  // this 0.5 s would finish the tween.
  Advance(0.5f);
  EXPECT_FLOAT_EQ(node.Position().x, 2.5f);
  tween.Play();
  Advance(0.25f);
  EXPECT_FLOAT_EQ(node.Position().x, 5.0f);
}

// --- targets that go away, inactive targets -----------------------------------------------------

TEST_F(TweenTest, DestroyedTargetEndsQuietly) {
  Node& doomed = scene.CreateNode("Doomed");
  int calls = 0;
  Tween tween = tweens.MoveX(doomed, 10.0f, 1.0f).OnUpdate([&] { ++calls; }).OnComplete([&] { ++calls; });
  Advance(0.25f);
  EXPECT_EQ(calls, 1);
  scene.Destroy(doomed);
  // No frame loop runs here, so the destruction is made to take effect by hand. The next pass
  // finds the target gone and ends the tween with neither update nor complete.
  scene.FlushDestroyed();
  Advance(0.25f);
  EXPECT_FALSE(tween.IsActive());
  Advance(1.0f);
  EXPECT_EQ(calls, 1);
}

TEST_F(TweenTest, TweensOnInactiveNodesKeepRunning) {
  node.SetActive(false);
  Tween tween = tweens.LocalMoveZ(node, 2.0f, 1.0f);
  Advance(1.0f);
  EXPECT_EQ(node.LocalPosition().z, 2.0f);
  EXPECT_FALSE(tween.IsActive());
}

// --- the pass -----------------------------------------------------------------------------------

TEST_F(TweenTest, TweensMadeInACallbackStartInTheNextPass) {
  Node& other = scene.CreateNode("Other");
  Tween second;
  tweens.MoveX(node, 1.0f, 0.5f).OnComplete([&] {
    // Adds a tween while the manager is in the middle of a pass. Had it joined that pass, x would
    // already be 5 at the first check.
    second = tweens.MoveX(other, 10.0f, 1.0f).SetEase(Ease::Linear);
  });
  Advance(0.5f);
  ASSERT_TRUE(second.IsActive());
  EXPECT_EQ(other.Position().x, 0.0f);
  Advance(0.5f);
  EXPECT_FLOAT_EQ(other.Position().x, 5.0f);
}

TEST_F(TweenTest, RunsInTheTweenStageWithScaledOrUnscaledTime) {
  FrameLoop loop(scene);
  Node& other = scene.CreateNode("Other");
  tweens.MoveX(node, 10.0f, 1.0f).SetEase(Ease::Linear);
  tweens.MoveX(other, 10.0f, 1.0f).SetEase(Ease::Linear).SetIgnoreTimeScale();
  Time::timeScale = 0.5f;
  // 30 frames of 1/60 s make 0.5 s. At half scale node gets 0.25 s and reaches 2.5, while other
  // ignores the scale and reaches 5.
  loop.Run(30, 1.0f / 60.0f);
  // This scale is static, so it is put back before other tests can see it.
  Time::timeScale = 1.0f;
  EXPECT_NEAR(node.Position().x, 2.5f, 1e-3f);
  EXPECT_NEAR(other.Position().x, 5.0f, 1e-3f);
  tweens.timeScale = 2.0f;
  loop.Run(30, 1.0f / 60.0f);
  EXPECT_EQ(node.Position().x, 10.0f);  // 0.25 + 2 × 0.5 s: done
  EXPECT_EQ(other.Position().x, 10.0f);
}
