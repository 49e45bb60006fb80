#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/loop/FrameLoop.h"
#include "game/flow/CoroutineRunner.h"

using namespace Engine;
using Others::CoroutineRunner;

namespace {

Routine Steps(int* progress) {
  ++*progress;  // runs inside Run, before the first wait
  co_await NextFrame{};
  ++*progress;
  co_await Seconds{1.0f};
  ++*progress;
}

Routine Nested(int* progress) {
  co_await Steps(progress);
  ++*progress;
}

struct CoroutineRunnerTest : testing::Test {
  Scene scene;
  FrameLoop loop{scene};
  CoroutineRunner& runner = scene.CreateNode("Runner").AddComponent<CoroutineRunner>();
};

}  // namespace

TEST_F(CoroutineRunnerTest, PublishesItselfOnCreationAndClearsOnDestroy) {
  EXPECT_EQ(CoroutineRunner::Instance(), &runner);
  scene.Destroy(runner.GetNode());
  scene.FlushDestroyed();
  EXPECT_EQ(CoroutineRunner::Instance(), nullptr);
}

TEST_F(CoroutineRunnerTest, SequenceRunsToItsEndWithTheThreeWaits) {
  int progress = 0;
  RoutineHandle handle = runner.Run(Nested(&progress));
  EXPECT_EQ(progress, 1);
  loop.Step(0.1f);
  EXPECT_EQ(progress, 2);
  loop.Run(9, 0.1f);  // 0.9 s after the seconds wait began: not yet
  EXPECT_EQ(progress, 2);
  loop.Run(2, 0.1f);
  EXPECT_EQ(progress, 4);  // the caller goes on in the frame the nested one ended
  EXPECT_FALSE(runner.IsRunning(handle));
}

TEST_F(CoroutineRunnerTest, SequenceOutlivesTheObjectThatStartedIt) {
  // A state node that started the sequence is switched off; the runner is not.
  Node& stateNode = scene.CreateNode("State");
  int progress = 0;
  runner.Run(Steps(&progress));
  stateNode.SetActive(false);
  loop.Run(80, 0.02f);
  EXPECT_EQ(progress, 3);
}

TEST_F(CoroutineRunnerTest, StopEndsWithoutRemainingSteps) {
  int progress = 0;
  RoutineHandle handle = runner.Run(Steps(&progress));
  runner.Stop(handle);
  loop.Run(100, 0.02f);
  EXPECT_EQ(progress, 1);
  runner.Stop(handle);  // stopping a finished handle is harmless
}
