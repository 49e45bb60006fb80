/*
 * Drives FrameLoop by hand with chosen deltas and checks the order of phases, the number of fixed
 * steps and the delta that callbacks see. Components, a scene system and a routine append to one
 * journal, so their order within a frame can be compared as a list. Time is static and a new
 * FrameLoop resets it, so a time scale has to be set after the loop is built.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/loop/FrameLoop.h"

using namespace Engine;

namespace {

struct Journal {
  std::vector<std::string> entries;
};

struct Phases : Component {
  Journal* journal;
  explicit Phases(Journal* j) : journal(j) {}
  void FixedUpdate() override { journal->entries.push_back("fixed"); }
  void Update() override { journal->entries.push_back("update"); }
  void LateUpdate() override { journal->entries.push_back("late"); }
};

struct StageRecorder : SceneSystem {
  // The mask selects the stages this system is run for. Particles and overlay are left out, which
  // is why they are missing from the expected journal.
  static constexpr std::uint32_t kStages = Scene::StageBit(FrameStage::Input) | Scene::StageBit(FrameStage::FixedStep) |
                                           Scene::StageBit(FrameStage::Tweens) | Scene::StageBit(FrameStage::Animation) |
                                           Scene::StageBit(FrameStage::Rope) | Scene::StageBit(FrameStage::Render);
  Journal* journal = nullptr;
  explicit StageRecorder(Scene&) {}
  void RunStage(FrameStage stage) override {
    // Indexed by the numeric value of FrameStage, so the names must keep the enum's order,
    // including those of stages outside the mask.
    static const char* names[] = {"input", "physics", "tweens", "animation", "rope", "particles", "overlay", "render"};
    journal->entries.push_back(names[static_cast<int>(stage)]);
  }
};

}  // namespace

TEST(FrameLoop, RunsPhasesInTheDocumentedOrder) {
  Journal journal;
  Scene scene;
  FrameLoop loop(scene);
  scene.GetOrAddSystem<StageRecorder>().journal = &journal;
  EXPECT_EQ(&scene.GetOrAddSystem<StageRecorder>(), scene.FindSystem<StageRecorder>());
  Node& node = scene.CreateNode("N");
  node.AddComponent<Phases>(&journal);
  // The coroutine reaches `journal` through the closure, not through its own frame, so the lambda
  // must stay alive as long as the routine can be resumed.
  auto routine = [&]() -> Routine {
    while (true) {
      co_await NextFrame{};
      journal.entries.push_back("routine");
    }
  };
  node.AddComponent<Phases>(&journal).StartRoutine(routine());
  // A delta of 0.02 equals one fixed step, so "fixed" and "physics" appear once per frame.
  loop.Step(0.02f);  // first frame: Start runs, and routines wait for the next frame
  journal.entries.clear();
  scene.Find("N")->Get<Phases>()->SetEnabled(false);  // one Phases component is enough
  loop.Step(0.02f);
  EXPECT_EQ(journal.entries, (std::vector<std::string>{"input", "fixed", "physics", "update", "tweens", "routine",
                                                       "animation", "late", "rope", "render"}));
}

TEST(FrameLoop, FixedStepsFollowScaledTimeAndTheDeltaIsClamped) {
  Scene scene;
  FrameLoop loop(scene);
  struct Cases {
    float delta;
    float timeScale;
    // Steps are floor(delta * scale / 0.02) after the clamp: 0.04 at scale 0.5 is 0.02, so one
    // step, and 10 is clamped to 1/3, which holds 16 steps.
    int expectedSteps;
  };
  // Each row runs on a fresh accumulator (a new loop resets Time).
  for (const Cases& c : {Cases{0.02f, 1.0f, 1}, Cases{0.01f, 1.0f, 0}, Cases{0.1f, 1.0f, 5}, Cases{0.04f, 0.5f, 1},
                         Cases{0.1f, 0.0f, 0}, Cases{10.0f, 1.0f, 16}}) {
    FrameLoop fresh(scene);
    Time::timeScale = c.timeScale;
    fresh.Step(c.delta);
    EXPECT_EQ(fresh.FixedStepsLastFrame(), c.expectedSteps) << "delta " << c.delta << " scale " << c.timeScale;
  }
  Time::Reset();
  FrameLoop clamped(scene);
  clamped.Step(5.0f);
  EXPECT_FLOAT_EQ(Time::Delta(), 1.0f / 3.0f);
  EXPECT_FLOAT_EQ(Time::UnscaledDelta(), 1.0f / 3.0f);
}

TEST(FrameLoop, DeltaIsTheFixedStepInsideFixedCallbacks) {
  struct Probe : Component {
    // -1 is no possible delta, so a callback that did not run fails the comparison.
    float fixedDelta = -1, frameDelta = -1;
    void FixedUpdate() override { fixedDelta = Time::Delta(); }
    void Update() override { frameDelta = Time::Delta(); }
  };
  Scene scene;
  FrameLoop loop(scene);
  auto& probe = scene.CreateNode("P").AddComponent<Probe>();
  loop.Step(0.05f);
  EXPECT_FLOAT_EQ(probe.fixedDelta, 0.02f);
  EXPECT_FLOAT_EQ(probe.frameDelta, 0.05f);
}
