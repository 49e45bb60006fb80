/*
 * Drives tween sequences by hand through fixed time steps and compares node transforms and the
 * order of callbacks with a timeline worked out on paper. The fixture owns the scene, and its
 * manager builds the tweens and moves them only when a test calls Advance. Callbacks append text
 * to one shared list, so a single comparison covers both which ones fired and in what order. The
 * last test stands apart from the fixture and counts heap allocations while many tweens run.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/tween/TweenManager.h"
#include "support/AllocationCounter.h"

using namespace Engine;

namespace {

// Member order matters: the manager and node references are initialised from the scene, so it has
// to be declared first.
struct SequenceTest : testing::Test {
  Scene scene;
  TweenManager& tweens = scene.GetOrAddSystem<TweenManager>();
  Node& node = scene.CreateNode("Mover");
  std::vector<std::string> calls;

  // Passes the same step as both time arguments, so these tests do not distinguish between them.
  void Advance(float seconds, int frames = 1) {
    for (int i = 0; i < frames; ++i) tweens.Advance(seconds, seconds);
  }
  // The callback holds a pointer to the fixture and adds its text to the list each time it fires,
  // so repeated firings show up as repeated entries.
  TweenCallback Note(std::string text) {
    return [this, text = std::move(text)] { calls.push_back(text); };
  }
};

}  // namespace

TEST_F(SequenceTest, JoinedTweensRunTogetherAndTheSequenceEndsWithTheLongest) {
  Sequence sequence =
      tweens.CreateSequence()
          .Append(tweens.MoveX(node, 4.0f, 1.0f).SetEase(Ease::Linear))
          .Join(tweens.MoveY(node, 8.0f, 2.0f).SetEase(Ease::Linear).OnComplete(Note("y done")))
          .OnComplete(Note("sequence done"));
  // The joined tween starts with the appended one, at 0, so the length is the larger of 1 and 2
  // rather than their sum.
  EXPECT_FLOAT_EQ(sequence.Duration(), 2.0f);
  Advance(0.5f);
  EXPECT_FLOAT_EQ(node.Position().x, 2.0f);
  EXPECT_FLOAT_EQ(node.Position().y, 2.0f);
  Advance(1.0f);
  EXPECT_FLOAT_EQ(node.Position().x, 4.0f);
  EXPECT_TRUE(sequence.IsActive());
  EXPECT_TRUE(calls.empty());
  Advance(0.5f);
  EXPECT_FLOAT_EQ(node.Position().y, 8.0f);
  EXPECT_EQ(calls, (std::vector<std::string>{"y done", "sequence done"}));
  EXPECT_FALSE(sequence.IsActive());
}

TEST_F(SequenceTest, AppendedMovesChainFromWhereThePreviousOneEnded) {
  // A push-off: out to 2 and back to -1 on local z.
  node.SetLocalPosition({0.0f, 0.0f, 1.0f});
  tweens.CreateSequence()
      .Append(tweens.LocalMoveZ(node, 2.0f, 0.5f).SetEase(Ease::Linear))
      .Append(tweens.LocalMoveZ(node, -1.0f, 0.5f).SetEase(Ease::Linear));
  Advance(0.25f);
  EXPECT_FLOAT_EQ(node.LocalPosition().z, 1.5f);
  Advance(0.5f);  // crosses into the second move, which starts from 2
  // Halfway through the second move, from 2 to -1, z is 0.5. Had that move taken its start value
  // when it was created, it would run from 1 and give 0 here.
  EXPECT_FLOAT_EQ(node.LocalPosition().z, 2.0f - 3.0f * 0.5f);
  Advance(0.25f);
  EXPECT_FLOAT_EQ(node.LocalPosition().z, -1.0f);
}

TEST_F(SequenceTest, CallbacksIntervalsAndInsertsFireInTimelineOrder) {
  // The timeline is 0, 0.25, 1.0 (move ends) and 1.5. Callbacks take no time, and the inserted one
  // is placed by absolute time without pushing the end back. The steps below stop at 0.1, 0.3, 1.1
  // and 2.1, each passing the next entries.
  tweens.CreateSequence()
      .AppendCallback(Note("at 0"))
      .Append(tweens.MoveX(node, 1.0f, 1.0f).OnComplete(Note("move done")))
      .AppendInterval(0.5f)
      .AppendCallback(Note("at 1.5"))
      .InsertCallback(0.25f, Note("at 0.25"))
      .OnComplete(Note("sequence done"));
  Advance(0.1f);
  EXPECT_EQ(calls, (std::vector<std::string>{"at 0"}));
  Advance(0.2f);
  EXPECT_EQ(calls, (std::vector<std::string>{"at 0", "at 0.25"}));
  Advance(0.8f);
  EXPECT_EQ(calls, (std::vector<std::string>{"at 0", "at 0.25", "move done"}));
  Advance(1.0f);  // a callback at the very end fires before the sequence's own completion
  EXPECT_EQ(calls, (std::vector<std::string>{"at 0", "at 0.25", "move done", "at 1.5", "sequence done"}));
}

TEST_F(SequenceTest, NestedDelayBecomesAnOffsetAndEndlessLoopsPlayOnce) {
  Sequence sequence = tweens.CreateSequence().Append(
      tweens.MoveX(node, 1.0f, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f).SetLoops(-1));
  // The 0.5 delay plus one pass of 1 second. Honouring the endless loop inside a sequence would
  // leave it without an end, so at 0.75 the move is a quarter done and at 1.75 all is over.
  EXPECT_FLOAT_EQ(sequence.Duration(), 1.5f);
  Advance(0.75f);
  EXPECT_FLOAT_EQ(node.Position().x, 0.25f);
  Advance(1.0f);
  EXPECT_FALSE(sequence.IsActive());
}

TEST_F(SequenceTest, EndlessYoyoSweepsBackAndForthWithUpdatesUntilKilled) {
  // The searchlight sweep: two lights turning together between two yaws.
  Node& second = scene.CreateNode("Second");
  int updates = 0;
  // Looping is set while the sequence is still empty and has to apply to the members added
  // afterwards.
  Sequence sweep = tweens.CreateSequence().SetLoops(-1, LoopType::Yoyo);
  sweep.Append(tweens.LocalRotate(node, {0.0f, 60.0f, 0.0f}, 1.0f)
                   .From(glm::vec3(0.0f, 20.0f, 0.0f))
                   .SetEase(Ease::Linear));
  sweep.Join(tweens.LocalRotate(second, {0.0f, 60.0f, 0.0f}, 1.0f)
                 .From(glm::vec3(0.0f, 20.0f, 0.0f))
                 .SetEase(Ease::Linear));
  sweep.OnUpdate([&] { ++updates; });
  // A half-second step covers half of the 20 to 60 sweep: up to 40 and 60, back through 40 to 20,
  // then up again.
  const float expected[] = {40.0f, 60.0f, 40.0f, 20.0f, 40.0f};
  for (float yaw : expected) {
    Advance(0.5f);
    EXPECT_NEAR(node.LocalEulerAngles().y, yaw, 1e-3f);
    EXPECT_NEAR(second.LocalEulerAngles().y, yaw, 1e-3f);
  }
  // One update per Advance, however many members the sequence has or turns it makes.
  EXPECT_EQ(updates, 5);
  sweep.Kill();
  Advance(0.5f);
  EXPECT_NEAR(node.LocalEulerAngles().y, 40.0f, 1e-3f);  // stays where it was
  EXPECT_EQ(updates, 5);
}

TEST_F(SequenceTest, RestartLoopsReplayCallbacksEachLoopAndYoyoTurnsDoNotRepeatThem) {
  tweens.CreateSequence()
      .AppendCallback(Note("start"))
      .AppendInterval(1.0f)
      .AppendCallback(Note("end"))
      .SetLoops(2);
  // Steps end at 0.6, 1.2, 1.8 and 2.4. The second one crosses the loop boundary, so it must fire
  // the first loop's "end" and then the next loop's "start".
  Advance(0.6f, 4);
  EXPECT_EQ(calls, (std::vector<std::string>{"start", "end", "start", "end"}));
  calls.clear();
  tweens.CreateSequence()
      .AppendCallback(Note("start"))
      .AppendInterval(1.0f)
      .AppendCallback(Note("end"))
      .SetLoops(3, LoopType::Yoyo);
  Advance(0.6f, 6);
  // Three passes touch the ends at 0, 1, 2 and 3 seconds. Each turn counts once, giving four
  // calls; firing both ends on every pass would give six.
  EXPECT_EQ(calls, (std::vector<std::string>{"start", "end", "start", "end"}));
}

TEST_F(SequenceTest, KillCompletingRunsTheRestOfTheTimeline) {
  Sequence sequence = tweens.CreateSequence()
                          .Append(tweens.MoveX(node, 1.0f, 1.0f))
                          .AppendCallback(Note("middle"))
                          .Append(tweens.MoveY(node, 2.0f, 1.0f))
                          .OnComplete(Note("done"));
  Advance(0.5f);
  // Passing true finishes the timeline instead of freezing it: x jumps to 1, "middle" fires, the y
  // move that had not started yet lands on 2, and completion comes last.
  sequence.Kill(true);
  EXPECT_EQ(node.Position(), glm::vec3(1.0f, 2.0f, 0.0f));
  EXPECT_EQ(calls, (std::vector<std::string>{"middle", "done"}));
}

TEST_F(SequenceTest, NestedTweensAreDrivenByTheirSequenceOnly) {
  LogCapture log;
  Tween inner = tweens.MoveX(node, 1.0f, 1.0f);
  Sequence sequence = tweens.CreateSequence().Append(inner);
  inner.Kill();  // refused: it belongs to the sequence
  EXPECT_TRUE(inner.IsActive());
  tweens.CreateSequence().Append(inner);  // refused: already nested
  // One warning for each refusal: the direct Kill and the second Append.
  EXPECT_EQ(log.Count(LogLevel::Warning), 2);
  sequence.Kill();
  Advance(0.1f);
  EXPECT_FALSE(inner.IsActive());
  // The total also covers the second sequence, which the refusal left empty.
  EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(SequenceTest, SequenceWhoseTargetDiesKeepsItsOtherMembersGoing) {
  Node& doomed = scene.CreateNode("Doomed");
  tweens.CreateSequence()
      .Append(tweens.MoveX(doomed, 5.0f, 1.0f))
      .Join(tweens.MoveX(node, 5.0f, 1.0f).SetEase(Ease::Linear))
      .OnComplete(Note("done"));
  Advance(0.5f);
  scene.Destroy(doomed);
  // The flush comes before the next Advance, so the sequence meets a target that is already gone.
  // The reference to it must not be used from here on.
  scene.FlushDestroyed();
  Advance(0.5f);
  EXPECT_EQ(node.Position().x, 5.0f);
  EXPECT_EQ(calls, (std::vector<std::string>{"done"}));
}

TEST(TweenAllocations, SteadyFramesWithRunningTweensAllocateNothing) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the allocation counter is compiled out under AddressSanitizer";
#else
  Scene scene;
  TweenManager& tweens = scene.GetOrAddSystem<TweenManager>();
  std::vector<Node*> nodes;
  for (int i = 0; i < 300; ++i) nodes.push_back(&scene.CreateNode("N" + std::to_string(i)));
  int updates = 0;
  for (int i = 0; i < 200; ++i) {
    tweens.MoveY(*nodes[i], 5.0f, 0.7f).SetLoops(-1, LoopType::Yoyo).OnUpdate([&updates] { ++updates; });
    tweens.LocalRotate(*nodes[i], {0.0f, 90.0f, 0.0f}, 1.3f).SetLoops(-1);
  }
  // Each sequence lasts 0.8 seconds: 0.4 out with a shorter joined scale, the callback at 0.4,
  // then 0.4 back.
  for (int i = 200; i < 300; ++i) {
    tweens.CreateSequence()
        .Append(tweens.LocalMoveZ(*nodes[i], 1.0f, 0.4f))
        .Join(tweens.LocalScale(*nodes[i], glm::vec3(2.0f), 0.3f))
        .AppendCallback([&updates] { ++updates; })
        .Append(tweens.LocalMoveZ(*nodes[i], 0.0f, 0.4f))
        .SetLoops(-1, LoopType::Yoyo);
  }
  tweens.Advance(1 / 60.0f, 1 / 60.0f);  // first pass: starts and recycling settle
  // A tween made and completed every frame reuses pooled records.
  ::Test::AllocationCounter counter;
  // These 240 frames span 4 seconds, enough for every endless tween to pass several loop ends
  // while being counted. The short move needs about three frames, so a few of them overlap at any
  // time.
  for (int frame = 0; frame < 240; ++frame) {
    tweens.MoveX(*nodes[frame % 300], 1.0f, 0.05f).OnComplete([&updates] { ++updates; });
    tweens.Advance(1 / 60.0f, 1 / 60.0f);
  }
  EXPECT_EQ(counter.Count(), 0u);
  // Shows that callbacks really ran, so the zero count does not come from idle tweens.
  EXPECT_GT(updates, 0);

  // The counter does see allocations: a capture too big to keep inline goes to the heap, once.
  ::Test::AllocationCounter probe;
  std::array<double, 16> big{};
  big[0] = 42.0;
  double seen = 0.0;
  // The capture holds 16 doubles, 128 bytes, plus a reference. The single 0.1 step outlasts the
  // 0.01 move, so the callback fires at once and reading 42 back shows the capture arrived intact.
  tweens.MoveX(*nodes[0], 1.0f, 0.01f).OnComplete([big, &seen] { seen = big[0]; });
  EXPECT_GE(probe.Count(), 1u);
  tweens.Advance(0.1f, 0.1f);
  EXPECT_EQ(seen, 42.0);
#endif
}
