/*
 * Starts coroutines on a component and steps the frame loop to check when they resume, when they
 * end and what stops them. The fixture's routines write the current frame number into a journal,
 * so an expected list fixes both order and timing. Starting happens at frame 0, before the loop
 * has run, and the first step is frame 1. The last tests count heap allocations and check the pool
 * that recycles coroutine frames.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/loop/FrameLoop.h"
#include "engine/loop/RoutineFramePool.h"
#include "support/AllocationCounter.h"

using namespace Engine;

namespace {

struct Host : Component {};

// Members are initialised in the order written: the loop needs the scene, and the host needs the
// node. The coroutines below are member functions, so they reach the journal through the fixture.
struct RoutineTest : testing::Test {
  std::vector<std::string> journal;
  Scene scene;
  FrameLoop loop{scene};
  Node& node = scene.CreateNode("Host");
  Host& host = node.AddComponent<Host>();

  // Waits `count` times, so Steps(2) started at frame 0 writes step0@0, step1@1 and end@2.
  Routine Steps(int count) {
    for (int i = 0; i < count; ++i) {
      journal.push_back("step" + std::to_string(i) + "@" + std::to_string(Time::FrameCount()));
      co_await NextFrame{};
    }
    journal.push_back("end@" + std::to_string(Time::FrameCount()));
  }
  // The co_return makes this a coroutine although it has no wait.
  Routine Instant() {
    journal.push_back("instant");
    co_return;
  }
  // Awaits one routine that ends at once and one that takes two frames, which covers both ways
  // back into a caller.
  Routine Outer() {
    journal.push_back("outer-begin");
    co_await Instant();
    journal.push_back("after-instant@" + std::to_string(Time::FrameCount()));
    co_await Steps(2);
    journal.push_back("outer-end@" + std::to_string(Time::FrameCount()));
  }
  Routine WaitSeconds(float seconds) {
    co_await Seconds{seconds};
    journal.push_back("waited@" + std::to_string(Time::FrameCount()));
  }
};

}  // namespace

TEST_F(RoutineTest, StartRunsSynchronouslyUntilTheFirstWait) {
  const RoutineHandle handle = host.StartRoutine(Steps(2));
  EXPECT_EQ(journal, (std::vector<std::string>{"step0@0"}));
  EXPECT_TRUE(scene.Routines().IsRunning(handle));
  loop.Run(3);
  EXPECT_EQ(journal, (std::vector<std::string>{"step0@0", "step1@1", "end@2"}));
  EXPECT_FALSE(scene.Routines().IsRunning(handle));
}

TEST_F(RoutineTest, ARoutineThatNeverWaitsEndsInsideStart) {
  const RoutineHandle handle = host.StartRoutine(Instant());
  EXPECT_EQ(journal, (std::vector<std::string>{"instant"}));
  EXPECT_FALSE(scene.Routines().IsRunning(handle));
  EXPECT_EQ(scene.Routines().RunningCount(), 0u);
}

// Instant returns within frame 0, so Steps begins in that frame too. Steps ends in frame 2 and the
// caller goes on in the same frame, hence outer-end@2 and not @3.
TEST_F(RoutineTest, NestedRoutinesContinueTheCallerWithoutLosingAFrame) {
  host.StartRoutine(Outer());
  loop.Run(4);
  EXPECT_EQ(journal, (std::vector<std::string>{"outer-begin", "instant", "after-instant@0", "step0@0",
                                               "step1@1", "end@2", "outer-end@2"}));
}

TEST_F(RoutineTest, SecondsWaitInScaledTimeFromTheWait) {
  host.StartRoutine(WaitSeconds(0.1f));
  loop.Run(5, 0.02f);  // 0.1 s reached at frame 5
  EXPECT_TRUE(journal.empty());
  loop.Step(0.02f);
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_EQ(journal[0], "waited@6");

  journal.clear();
  // Twenty frames of 0.02 are 0.4 s unscaled, far beyond the 0.01 s wait, so a wait on unscaled
  // time would be caught. One frame at scale 1 is then enough to end it.
  Time::timeScale = 0.0f;
  host.StartRoutine(WaitSeconds(0.01f));
  loop.Run(20, 0.02f);
  EXPECT_TRUE(journal.empty()) << "time scale 0 freezes second-waits";
  Time::timeScale = 1.0f;
  loop.Step(0.02f);
  EXPECT_EQ(journal.size(), 1u);
}

// A wait that has already run out must not continue inside StartRoutine. It gives up control once,
// like NextFrame.
TEST_F(RoutineTest, ZeroSecondWaitStillResumesOnALaterFrame) {
  host.StartRoutine(WaitSeconds(0.0f));
  EXPECT_TRUE(journal.empty());
  loop.Step(0.02f);
  EXPECT_EQ(journal, (std::vector<std::string>{"waited@1"}));
}

// After one step the chain is suspended inside the nested Steps. The handle belongs to Outer, and
// stopping it must end the inner routine as well, or end@2 would follow.
TEST_F(RoutineTest, StopByHandleEndsTheWholeChain) {
  const RoutineHandle handle = host.StartRoutine(Outer());
  loop.Step(0.02f);
  host.StopRoutine(handle);
  host.StopRoutine(handle);  // stopping twice is harmless
  loop.Run(5);
  EXPECT_EQ(journal.back(), "step1@1");
  EXPECT_EQ(scene.Routines().RunningCount(), 0u);
}

TEST_F(RoutineTest, DeactivatingOrDestroyingTheNodeStopsItsRoutinesForGood) {
  host.StartRoutine(Steps(10));
  node.SetActive(false);
  // Activating the node again does not revive the routine, so the journal keeps its single entry.
  node.SetActive(true);
  loop.Run(3);
  EXPECT_EQ(journal, (std::vector<std::string>{"step0@0"}));

  host.StartRoutine(Steps(10));
  scene.Destroy(node);
  loop.Run(3);  // frame 4 still resumes (destruction is at the end of the frame), then no more
  EXPECT_EQ(scene.Routines().RunningCount(), 0u);
}

TEST_F(RoutineTest, DisablingOnlyTheComponentKeepsItsRoutines) {
  host.StartRoutine(Steps(2));
  host.SetEnabled(false);
  loop.Run(3);
  EXPECT_EQ(journal.back(), "end@2");
}

// An empty journal shows that the body did not even run to its first wait, unlike a normal start.
TEST_F(RoutineTest, StartingOnAnInactiveNodeIsRefused) {
  node.SetActive(false);
  LogCapture log;
  const RoutineHandle handle = host.StartRoutine(Steps(1));
  EXPECT_FALSE(handle.IsValid());
  EXPECT_TRUE(journal.empty());
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "inactive"));
}

TEST_F(RoutineTest, ARoutineMayStopItselfOrDeactivateItsOwnNode) {
  // Captured by reference and assigned after StartRoutine returns. That works because the routine
  // waits once before it reads the handle.
  RoutineHandle self;
  auto selfStopping = [&]() -> Routine {
    co_await NextFrame{};
    // Stopping from inside cannot end the running code at once. The routine goes on to its next
    // wait and is not resumed from there.
    host.StopRoutine(self);
    journal.push_back("still runs to the next wait");
    co_await NextFrame{};
    journal.push_back("never");
  };
  self = host.StartRoutine(selfStopping());
  auto deactivating = [&]() -> Routine {
    co_await NextFrame{};
    node.SetActive(false);
    co_await NextFrame{};
    journal.push_back("never either");
  };
  host.StartRoutine(deactivating());
  loop.Run(4);
  EXPECT_EQ(journal, (std::vector<std::string>{"still runs to the next wait"}));
  EXPECT_EQ(scene.Routines().RunningCount(), 0u);
}

#if !defined(__SANITIZE_ADDRESS__)
TEST_F(RoutineTest, WaitingRoutinesAllocateNothingPerFrame) {
  auto forever = []() -> Routine {
    while (true) co_await NextFrame{};
  };
  for (int i = 0; i < 20; ++i) host.StartRoutine(forever());
  // The first frames let the containers grow to their working size before counting begins.
  loop.Run(3);
  ::Test::AllocationCounter counter;  // the global one, not testing::Test
  loop.Run(100);
  EXPECT_EQ(counter.Count(), 0u);
}

TEST_F(RoutineTest, StartingRoutinesAgainReusesTheirFramesInsteadOfAllocating) {
  // `frames` is a parameter and so is copied into the coroutine frame. The body leaves the journal
  // alone, since its strings and growth could allocate and spoil the count.
  auto brief = [](int frames) -> Routine {
    for (int i = 0; i < frames; ++i) co_await NextFrame{};
  };
  // Warm: the most routines of each size alive at once.
  for (int i = 0; i < 8; ++i) host.StartRoutine(brief(2));
  host.StartRoutine(Outer());
  loop.Run(5);
  ::Test::AllocationCounter counter;
  for (int round = 0; round < 10; ++round) {
    for (int i = 0; i < 8; ++i) host.StartRoutine(brief(2));
    // brief(2) ends two frames after its start, so three frames return the eight coroutine frames
    // to the pool before the next round asks for them.
    loop.Run(3);
  }
  EXPECT_EQ(counter.Count(), 0u);
}
#endif

// The pool is static and may already hold idle frames from earlier routines, so the test compares
// changes in the idle count, not absolute values. Free is given the requested size again, which
// decides the class the block goes back to.
TEST(RoutineFramePool, FramesOfOneSizeClassAreHandedOutAgainAndLargeOnesBypassThePool) {
  using Pool = Engine::detail::RoutineFramePool;
  void* a = Pool::Allocate(100);
  const std::size_t idle = Pool::IdleFrames();
  Pool::Free(a, 100);
  EXPECT_EQ(Pool::IdleFrames(), idle + 1);
  void* b = Pool::Allocate(120);  // the same 64-byte class (65..128): the frame just freed
  EXPECT_EQ(b, a);
  EXPECT_EQ(Pool::IdleFrames(), idle);
  void* c = Pool::Allocate(129);  // the next class
  EXPECT_NE(c, a);
  Pool::Free(c, 129);
  Pool::Free(b, 120);
  const std::size_t before = Pool::IdleFrames();
  // One byte above the largest pooled size. Were this block kept on Free, the idle count would be
  // one higher than before.
  void* large = Pool::Allocate(Pool::kLargestPooled + 1);
  Pool::Free(large, Pool::kLargestPooled + 1);
  EXPECT_EQ(Pool::IdleFrames(), before);
}
