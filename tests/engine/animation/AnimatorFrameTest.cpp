/*
 * Runs animators inside the real frame loop instead of stepping them by hand. The tests fix where
 * the animator stands in a frame, after Update and before LateUpdate, which clock it follows, and
 * that steady playback makes no heap allocations. Jumper supplies the triggers from the two update
 * phases, and Jumping builds the small controller they act on.
 */
#include <gtest/gtest.h>

#include "AnimatorTestSupport.h"
#include "engine/core/Time.h"
#include "engine/loop/FrameLoop.h"
#include "support/AllocationCounter.h"

using namespace Engine;
using namespace AnimationTest;

namespace {

// Sets a trigger in Update or in LateUpdate, as game components do.
struct Jumper : Component {
  // Assigned by the test after the component is added and used without a check once a flag is set.
  Animator* animator = nullptr;
  // Each flag works once: the phase that reads it clears it, so a request sets the trigger in a
  // single frame.
  bool inUpdate = false, inLate = false;
  void Update() override {
    if (inUpdate) animator->SetTrigger("Jump");
    inUpdate = false;
  }
  void LateUpdate() override {
    if (inLate) animator->SetTrigger("Jump");
    inLate = false;
  }
};

// Idle goes to Jump on the trigger, and Jump goes back by itself at the end of its clip. Finalize
// returns an error text, so an empty string means the controller is valid.
std::shared_ptr<AnimatorController> Jumping() {
  auto controller = std::make_shared<AnimatorController>();
  controller->AddTrigger("Jump");
  controller->AddState("Idle", Clip(1.0f, true));
  controller->AddState("Jump", Clip(0.5f));
  controller->AddTransition("Idle", "Jump").When("Jump");
  controller->AddTransition("Jump", "Idle").AtExitTime(1.0f).Over(0.1f);
  EXPECT_EQ(controller->Finalize(), "");
  return controller;
}

}  // namespace

TEST(AnimatorFrame, ParametersSetInUpdateActThisFrameAndInLateUpdateTheNext) {
  Scene scene;
  FrameLoop loop(scene);
  Node& node = scene.CreateNode("N");
  Animator& animator = node.AddComponent<Animator>(Jumping());
  Jumper& jumper = node.AddComponent<Jumper>();
  jumper.animator = &animator;
  loop.Step(1 / 60.0f);
  jumper.inUpdate = true;
  loop.Step(1 / 60.0f);
  EXPECT_TRUE(animator.GetCurrentStateInfo().IsName("Jump"));

  // Long enough for Jump to finish and fade back. The check that follows is an ASSERT because the
  // LateUpdate half means nothing unless it starts from Idle.
  loop.Run(60);
  ASSERT_TRUE(animator.GetCurrentStateInfo().IsName("Idle"));
  jumper.inLate = true;
  loop.Step(1 / 60.0f);
  EXPECT_TRUE(animator.GetCurrentStateInfo().IsName("Idle"));
  loop.Step(1 / 60.0f);
  EXPECT_TRUE(animator.GetCurrentStateInfo().IsName("Jump"));
}

TEST(AnimatorFrame, FollowsScaledTimeUnlessUnscaled) {
  Scene scene;
  FrameLoop loop(scene);
  Animator& scaled = scene.CreateNode("A").AddComponent<Animator>(Jumping());
  Animator& unscaled = scene.CreateNode("B").AddComponent<Animator>(Jumping());
  unscaled.updateMode = Animator::UpdateMode::UnscaledTime;
  Time::timeScale = 0.5f;
  // Ten frames of 0.05 make 0.5 seconds, or 0.25 at half time scale. Idle's clip is one second
  // long, so these are also the normalized times.
  loop.Run(10, 0.05f);
  // The time scale is global, so it is put back before the checks and later tests run at normal
  // speed.
  Time::timeScale = 1.0f;
  EXPECT_NEAR(scaled.GetCurrentStateInfo().normalizedTime, 0.25f, 1e-4f);
  EXPECT_NEAR(unscaled.GetCurrentStateInfo().normalizedTime, 0.5f, 1e-4f);
}

TEST(AnimatorFrame, SteadyFramesWithAnimatorsAllocateNothing) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the allocation counter is compiled out under AddressSanitizer";
#else
  // Ten states in a ring, left by exit time with cross-fades, each clip posing two children
  // and firing an event; a behaviour on every state.
  auto controller = std::make_shared<AnimatorController>();
  controller->AddTrigger("Skip");
  controller->AddFloat("Speed", 1.0f);
  std::vector<std::string> journal;
  for (int i = 0; i < 10; ++i) {
    // Lengths run from 0.3 to 0.75, so the curve keys at 0.25 fit inside even the shortest clip;
    // even-numbered clips loop.
    auto clip = Clip(0.3f + 0.05f * static_cast<float>(i), i % 2 == 0);
    clip->AddCurve("Body", CurveProperty::LocalPosition,
                   {{0.0f, glm::vec3(0.0f)}, {0.25f, glm::vec3(0.0f, 1.0f, static_cast<float>(i))}});
    clip->AddCurve("Body/Arm", CurveProperty::LocalRotation,
                   {{0.0f, glm::vec3(0.0f)}, {0.25f, glm::vec3(0.0f, 40.0f, 0.0f)}});
    clip->AddEvent(0.5f, "Step");
    controller->AddState("S" + std::to_string(i), clip)
        .AddBehaviour<Recorder>("Recorder", &journal, std::string("s"), false);
  }
  for (int i = 0; i < 10; ++i) {
    // The modulo closes the ring, so S9 leads to S0. Skip jumps half way round: S7 goes to S2.
    controller->AddTransition("S" + std::to_string(i), "S" + std::to_string((i + 1) % 10))
        .AtExitTime(0.9f)
        .Over(0.05f);
    controller->AddTransition("S" + std::to_string(i), "S" + std::to_string((i + 5) % 10)).When("Skip");
  }
  ASSERT_EQ(controller->Finalize(), "");

  Scene scene;
  FrameLoop loop(scene);
  std::vector<Animator*> animators;
  int steps = 0;
  for (int i = 0; i < 40; ++i) {
    Node& root = scene.CreateNode("Character");
    Node& body = scene.CreateNode("Body", &root);
    scene.CreateNode("Arm", &body);
    Animator& animator = root.AddComponent<Animator>(controller);
    animator.AddEventHandler("Step", [&steps] { ++steps; });
    animators.push_back(&animator);
  }
  // The journal is the test's own and must not grow while allocations are counted. Clearing it
  // after the warm-up keeps this capacity.
  journal.reserve(1 << 16);
  // Warm-up frames, so that work done once at the start falls outside the count.
  loop.Run(10);
  journal.clear();
  ::Test::AllocationCounter counter;
  for (int frame = 0; frame < 300; ++frame) {
    // Now and then one animator is forced out of its state early, so triggered transitions are
    // counted as well as those by exit time.
    if (frame % 17 == 0) animators[frame % animators.size()]->SetTrigger("Skip");
    animators[frame % animators.size()]->SetFloat("Speed", 0.5f);
    loop.Step(1 / 60.0f);
  }
  EXPECT_EQ(counter.Count(), 0u);
  // Guards against an empty success: zero allocations prove something only if events fired and
  // states changed meanwhile.
  EXPECT_GT(steps, 100);
  EXPECT_GT(journal.size(), 100u);
#endif
}
