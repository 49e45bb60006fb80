/*
 * Pins down the rules by which an animator moves between states, with small controllers made in
 * code and time stepped by hand, so no result depends on a real clock. A typical test takes the
 * controller from Basic or builds its own, hands it to Make for finalizing and attaching, then
 * alternates requests with Step and checks the state in between. Triggers and Play requests are
 * acted on inside an evaluation, so the order of setting and stepping matters. Tests that run one
 * animator per table row build a scene for each row, which keeps rows independent. Callback order
 * is read from the journal that Recorder behaviours fill.
 */
#include <gtest/gtest.h>

#include "AnimatorTestSupport.h"
#include "engine/core/Log.h"

using namespace Engine;
using namespace AnimationTest;

namespace {

// Idle --Jump--> Jump --exit 1.0--> Idle; Idle --Run--> Run. Clips: 1 s each, Idle loops.
std::shared_ptr<AnimatorController> Basic() {
  // The order of the calls below is relied on: tests reach states by index (Idle 0, Jump 1, Run
  // 2), Idle's transition to Jump is its transitions[0], and the two triggers take the first two
  // parameter slots. The controller is returned before Finalize so that a test can still add to it
  // or break it.
  auto controller = std::make_shared<AnimatorController>();
  controller->AddTrigger("Jump");
  controller->AddTrigger("Run");
  controller->AddState("Idle", Clip(1.0f, true));
  controller->AddState("Jump", Clip(1.0f));
  controller->AddState("Run", Clip(0.5f, true));
  controller->AddTransition("Idle", "Jump").When("Jump");
  controller->AddTransition("Idle", "Run").When("Run");
  // No condition here: reaching the exit time is enough to leave Jump.
  controller->AddTransition("Jump", "Idle").AtExitTime(1.0f);
  return controller;
}

}  // namespace

using AnimatorStateMachine = AnimatorFixture;

// --- triggers -----------------------------------------------------------------------------------

TEST_F(AnimatorStateMachine, TriggerStaysPendingUntilATransitionConsumesIt) {
  Animator& animator = Make(Basic());
  // The first evaluation enters Idle, so that the trigger below is set on a state that is already
  // playing.
  Step(0.1f);
  animator.SetTrigger("Jump");
  EXPECT_EQ(State(animator), "Idle");  // a request: nothing changes before the evaluation
  Step(0.1f);
  EXPECT_EQ(State(animator), "Jump");
  EXPECT_FALSE(animator.IsTriggerSet(StringToHash("Jump")));  // consumed

  // Set while in Jump, which has no transition on it: stays pending, fires back in Idle.
  animator.SetTrigger("Jump");
  // Jump was entered at normalized time 0, so this frame brings it to 0.5 and the next one to
  // 1.05, past the exit time of 1.0.
  Step(0.5f);
  EXPECT_TRUE(animator.IsTriggerSet(StringToHash("Jump")));
  Step(0.55f);  // exit time: back to Idle
  EXPECT_EQ(State(animator), "Idle");
  // The pending trigger needs an evaluation of its own: the one that returned to Idle did not also
  // go on to Jump.
  Step(0.1f);
  EXPECT_EQ(State(animator), "Jump");  // the classic double transition
}

TEST_F(AnimatorStateMachine, ResetTriggerClearsAPendingTrigger) {
  Animator& animator = Make(Basic());
  // Covers the three ways to address a trigger: by name, by hash and all at once. Idle has a
  // transition on both, so a trigger that survived would show as Run or Jump within the three
  // frames.
  animator.SetTrigger("Run");
  animator.ResetTrigger("Run");
  animator.SetTrigger(StringToHash("Jump"));
  animator.ResetAllTriggers();
  Step(0.1f, 3);
  EXPECT_EQ(State(animator), "Idle");
}

TEST_F(AnimatorStateMachine, ConditionsCompareStrictlyAndAllMustHold) {
  struct Case {
    const char* name;
    ConditionMode mode;
    float threshold;
    AnimatorParameterType type;
    float value;  // for ints and bools too
    bool fires;
  };
  // Each strict comparison is tried with the value equal to the threshold, where a non-strict one
  // would fire. The bool rows ignore the order of numbers: If wants true and IfNot wants false, so
  // with the value true only the first fires.
  const Case cases[] = {
      {"float greater", ConditionMode::Greater, 1.0f, AnimatorParameterType::Float, 1.5f, true},
      {"float greater is strict", ConditionMode::Greater, 1.0f, AnimatorParameterType::Float, 1.0f, false},
      {"float less", ConditionMode::Less, 0.0f, AnimatorParameterType::Float, -0.1f, true},
      {"float less is strict", ConditionMode::Less, 0.0f, AnimatorParameterType::Float, 0.0f, false},
      {"int equals", ConditionMode::Equals, 3.0f, AnimatorParameterType::Int, 3.0f, true},
      {"int not equal", ConditionMode::NotEqual, 3.0f, AnimatorParameterType::Int, 3.0f, false},
      {"int greater", ConditionMode::Greater, 2.0f, AnimatorParameterType::Int, 3.0f, true},
      {"int less", ConditionMode::Less, 2.0f, AnimatorParameterType::Int, 2.0f, false},
      {"bool true", ConditionMode::If, 0.0f, AnimatorParameterType::Bool, 1.0f, true},
      {"bool false", ConditionMode::IfNot, 0.0f, AnimatorParameterType::Bool, 1.0f, false},
  };
  for (const Case& c : cases) {
    // The row decides the type of P, so the controller cannot be shared, and a fresh scene starts
    // every row in A.
    Scene local;
    AnimationSystem& localSystem = local.GetOrAddSystem<AnimationSystem>();
    auto controller = std::make_shared<AnimatorController>();
    controller->AddParameter("P", c.type);
    // The gate starts open, which leaves P alone to decide the outcome of the first evaluation.
    controller->AddBool("Gate", true);
    controller->AddState("A", Clip(1.0f, true));
    controller->AddState("B", Clip(1.0f, true));
    controller->AddTransition("A", "B").When("P", c.mode, c.threshold).When("Gate");
    ASSERT_EQ(controller->Finalize(), "") << c.name;
    Animator& animator = local.CreateNode("N").AddComponent<Animator>(controller);
    // The setter has to match the declared type, because a write through the wrong one is ignored
    // and the row would then test the default value.
    if (c.type == AnimatorParameterType::Float) animator.SetFloat("P", c.value);
    if (c.type == AnimatorParameterType::Int) animator.SetInteger("P", static_cast<int>(c.value));
    if (c.type == AnimatorParameterType::Bool) animator.SetBool("P", c.value != 0.0f);
    localSystem.Evaluate(0.1f, 0.1f);
    EXPECT_EQ(animator.GetCurrentStateInfo().IsName("B"), c.fires) << c.name;
    if (c.fires) {
      // Every condition must hold: with the gate closed nothing fires.
      animator.Play("A");
      animator.SetBool("Gate", false);
      // The first evaluation carries out the Play request and the second gives A another chance to
      // leave. P still satisfies its condition, so only the closed gate can hold the animator in
      // A.
      localSystem.Evaluate(0.1f, 0.1f);
      localSystem.Evaluate(0.1f, 0.1f);
      EXPECT_TRUE(animator.GetCurrentStateInfo().IsName("A")) << c.name;
    }
  }
}

TEST_F(AnimatorStateMachine, AnyStateTransitionsComeFirstAndMayForbidSelf) {
  auto controller = Basic();
  controller->AddTrigger("Reset");
  // A parameter and a state may share a name; the condition below looks up the parameter, the
  // transition's destination looks up the state.
  controller->AddFloat("Fall");
  controller->AddState("Fall", Clip(1.0f, true));
  // Self transitions stay allowed here, which is why Reset can be taken while Idle is already
  // current.
  controller->AddAnyStateTransition("Idle").When("Reset");
  auto& fall = controller->AddAnyStateTransition("Fall").When("Fall", ConditionMode::Greater, 0.5f);
  fall.canTransitionToSelf = false;
  Animator& animator = Make(controller);
  animator.SetTrigger("Run");
  animator.SetTrigger("Reset");  // any-state Reset wins over Idle's own Run
  Step(0.1f);
  EXPECT_EQ(State(animator), "Idle");
  // Only the trigger of the transition that was taken is consumed. Run was passed over, so it is
  // still pending and fires in the next evaluation.
  EXPECT_TRUE(animator.IsTriggerSet(StringToHash("Run")));
  Step(0.1f);
  EXPECT_EQ(State(animator), "Run");

  animator.SetFloat("Fall", 1.0f);
  Step(0.1f);
  EXPECT_EQ(State(animator), "Fall");
  // Fall has just been entered, so this is its starting time. A restart would bring it back to the
  // same value and fail the strict comparison below; playing on adds 0.1.
  const float time = animator.GetCurrentStateInfo().normalizedTime;
  Step(0.1f);  // the condition still holds, but Fall does not restart itself
  EXPECT_GT(animator.GetCurrentStateInfo().normalizedTime, time);
}

// --- time and exit time -------------------------------------------------------------------------

TEST_F(AnimatorStateMachine, NormalizedTimeAndLengthAsAStatePlays) {
  auto controller = std::make_shared<AnimatorController>();
  controller->AddState("Idle", Clip(2.0f, true)).speed = 2.0f;  // 1 s per pass
  controller->AddState("Jump", Clip(1.0f, false));
  Animator& animator = Make(controller);
  // Asked before any evaluation: the entry state is already reported, at time 0.
  AnimatorStateInfo info = animator.GetCurrentStateInfo();
  EXPECT_TRUE(info.IsName("Idle"));
  EXPECT_TRUE(info.IsName("Base Layer.Idle"));
  EXPECT_EQ(info.fullPathHash, StringToHash("Base Layer.Idle"));
  EXPECT_EQ(info.shortNameHash, StringToHash("Idle"));
  // Length is the clip's length divided by the state's speed: 2 s / 2 = 1 s.
  EXPECT_FLOAT_EQ(info.length, 1.0f);
  EXPECT_EQ(info.normalizedTime, 0.0f);
  // Each frame advances 0.25 s of a 1 s pass, so six frames give 1.5. The whole part counts
  // finished loops and the fraction is the place within the current one.
  Step(0.25f, 6);
  EXPECT_NEAR(animator.GetCurrentStateInfo().normalizedTime, 1.5f, 1e-5f);  // halfway through the 2nd loop

  animator.Play("Jump");
  // This evaluation only carries out the Play and leaves Jump at 0, whatever its step. The three
  // frames of 0.5 s after it then add up to 1.5.
  Step(0.25f);
  Step(0.5f, 3);
  info = animator.GetCurrentStateInfo();
  EXPECT_NEAR(info.normalizedTime, 1.5f, 1e-5f);  // grows past 1 without looping, too
  EXPECT_FALSE(info.loop);
}

TEST_F(AnimatorStateMachine, ExitTimeBelowOneRecursEveryLoopAboveOneOnlyOnce) {
  // The condition opens at 1.2; frames of 0.1 s on a 1 s looping clip.
  struct Case {
    float exitTime;
    float leavesAt;  // normalized time of A at the evaluation that fires
  };
  // An exit time below 1 is tested against every loop, so 0.5 stands for 0.5, 1.5, 2.5 and so on.
  // One of 1 or more is an absolute point: 2.25 is crossed in the frame that goes from 2.2 to 2.3.
  const Case cases[] = {
      {0.5f, 1.5f},   // 0.5 passed while closed; 1.5 is the next one
      {0.0f, 2.0f},   // never on the first evaluation; 1.0 passed while closed
      {2.25f, 2.3f},  // once, in the evaluation that crosses it
  };
  for (const Case& c : cases) {
    Scene local;
    AnimationSystem& localSystem = local.GetOrAddSystem<AnimationSystem>();
    auto controller = std::make_shared<AnimatorController>();
    controller->AddBool("Go");
    controller->AddState("A", Clip(1.0f, true));
    controller->AddState("B", Clip(1.0f, true));
    controller->AddTransition("A", "B").AtExitTime(c.exitTime).When("Go");
    ASSERT_EQ(controller->Finalize(), "");
    Animator& animator = local.CreateNode("N").AddComponent<Animator>(controller);
    // Negative means A has not been left. If it never is, the value stays -1 and the comparison
    // after the loop fails.
    float leftAt = -1.0f;
    for (int frame = 1; frame <= 40 && leftAt < 0; ++frame) {
      // Set before frame 13 is evaluated, that is after A has reached 1.2, so the first evaluation
      // that sees the condition open ends at 1.3.
      if (frame == 13) animator.SetBool("Go", true);
      localSystem.Evaluate(0.1f, 0.1f);
      // B is current by now and A's own time can no longer be asked for, so it is worked out from
      // the frame count: on a 1 s clip at 0.1 s a frame, frame 15 means 1.5.
      if (animator.GetCurrentStateInfo().IsName("B")) leftAt = 0.1f * static_cast<float>(frame);
    }
    EXPECT_NEAR(leftAt, c.leavesAt, 1e-3f) << "exit time " << c.exitTime;
  }
}

TEST_F(AnimatorStateMachine, ExitTimeTransitionLeavesWhenTheClipEnds) {
  Animator& animator = Make(Basic());
  animator.SetTrigger("Jump");
  Step(0.1f);
  ASSERT_EQ(State(animator), "Jump");
  // Entered at 0, Jump stands at 0.9 after these frames, just short of its exit time. The 0.15 s
  // that follow take it to 1.05.
  Step(0.3f, 3);
  EXPECT_EQ(State(animator), "Jump");
  Step(0.15f);  // crosses 1.0
  EXPECT_EQ(State(animator), "Idle");
}

// --- Play ---------------------------------------------------------------------------------------

TEST_F(AnimatorStateMachine, PlayJumpsAtTheNextEvaluationAtTheGivenTime) {
  auto controller = Basic();
  // Updates are left out of the journal, so that it shows nothing but the order of enters and
  // exits.
  controller->layers[0].states[1].AddBehaviour<Recorder>("Recorder", &journal, std::string("jump"), false);
  controller->layers[0].states[0].AddBehaviour<Recorder>("Recorder", &journal, std::string("idle"), false);
  Animator& animator = Make(controller);
  Step(0.1f);
  // The state is named by its full path here, by hash and by short name further down. The last
  // argument is the normalized time to start from, already at Jump's exit time.
  animator.Play("Base Layer.Jump", 0, 1.0f);
  EXPECT_EQ(State(animator), "Idle");  // queries lag the request
  Step(0.1f);
  EXPECT_EQ(State(animator), "Jump");
  // Exact equality is meant: the evaluation that carries out a Play does not advance the new
  // state, nor does it take Jump's exit-time transition although 1.0 is reached.
  EXPECT_EQ(animator.GetCurrentStateInfo().normalizedTime, 1.0f);
  EXPECT_EQ(journal, (std::vector<std::string>{"idle.enter", "jump.enter", "idle.exit"}));

  // Both requests are made before the same evaluation. Had the later one won, the state would be
  // Run.
  animator.Play(StringToHash("Idle"), 0, 0.0f);
  animator.Play("Run");  // only the first request before an evaluation counts
  Step(0.1f);
  EXPECT_EQ(State(animator), "Idle");
  EXPECT_EQ(animator.GetCurrentStateInfo().normalizedTime, 0.0f);

  // The capture has to exist before the call, since the warning comes from Play itself and not
  // from the evaluation that follows.
  LogCapture log;
  animator.Play("Nowhere");
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "no state"));
  Step(0.1f);
  EXPECT_EQ(State(animator), "Idle");
}

// --- callbacks ----------------------------------------------------------------------------------

TEST_F(AnimatorStateMachine, NewStateEntersBeforeTheOldStateExits) {
  struct Case {
    const char* name;
    float duration;
    std::vector<std::vector<std::string>> frames;  // the journal of each evaluation
  };
  // In the evaluation that starts a transition the old state updates first, then the new one
  // enters. The 0.15 s fade starts at 0 in frame 1 and stands at 0.1 in frame 2, where both states
  // update. In frame 3 it reaches 0.2 and is over, so Idle gets its exit in place of an update.
  const Case cases[] = {
      {"instant", 0.0f, {{"idle.enter"}, {"idle.update", "jump.enter", "idle.exit"}, {"jump.update"}}},
      {"cross-fade over 0.15 s",
       0.15f,
       {{"idle.enter"},
        {"idle.update", "jump.enter"},
        {"idle.update", "jump.update"},
        {"idle.exit", "jump.update"},
        {"jump.update"}}},
  };
  for (const Case& c : cases) {
    journal.clear();
    Scene local;
    AnimationSystem& localSystem = local.GetOrAddSystem<AnimationSystem>();
    auto controller = Basic();
    controller->layers[0].states[0].AddBehaviour<Recorder>("Recorder", &journal, std::string("idle"));
    controller->layers[0].states[1].AddBehaviour<Recorder>("Recorder", &journal, std::string("jump"));
    // Changed before Finalize, like everything else in the controller; the index is Idle's
    // transition to Jump.
    controller->layers[0].states[0].transitions[0].duration = c.duration;
    ASSERT_EQ(controller->Finalize(), "");
    Animator& animator = local.CreateNode("N").AddComponent<Animator>(controller);
    for (std::size_t frame = 0; frame < c.frames.size(); ++frame) {
      // Frame 0 is left to the entry state's enter alone, so the transition starts in frame 1.
      if (frame == 1) animator.SetTrigger("Jump");
      // Emptied before every evaluation, so each comparison covers the callbacks of a single
      // frame.
      journal.clear();
      localSystem.Evaluate(0.1f, 0.1f);
      EXPECT_EQ(journal, c.frames[frame]) << c.name << ", frame " << frame;
    }
  }
}

TEST_F(AnimatorStateMachine, SelfTransitionRestartsTheStateAndAFlagSetOnEnterEndsCleared) {
  // Boost --Boost--> Boost restarts: enter runs again, then the old visit's exit.
  struct Flag : StateMachineBehaviour {
    bool* flag;
    explicit Flag(bool* f) : flag(f) {}
    void OnStateEnter(Animator&, const AnimatorStateInfo&, int) override { *flag = true; }
    void OnStateExit(Animator&, const AnimatorStateInfo&, int) override { *flag = false; }
  };
  // One flag is shared by the behaviours of A and B, so the callback that runs last decides its
  // value.
  bool flag = false;
  auto controller = std::make_shared<AnimatorController>();
  controller->AddTrigger("Boost");
  controller->AddTrigger("Done");
  controller->AddState("Boost", Clip(1.0f))
      .AddBehaviour<Recorder>("Recorder", &journal, std::string("boost"), false);
  controller->AddState("A", Clip(1.0f)).AddBehaviour<Flag>("Flag", &flag);
  controller->AddState("B", Clip(1.0f)).AddBehaviour<Flag>("Flag", &flag);
  controller->AddTransition("Boost", "Boost").When("Boost");
  // Done leads from Boost to A and also from A to B. One evaluation takes one transition and uses
  // up the trigger, which is why the test sets it twice.
  controller->AddTransition("Boost", "A").When("Done");
  controller->AddTransition("A", "B").When("Done");
  Animator& animator = Make(controller);
  // Moves Boost to the middle of its clip, so that a restart at 0 differs from merely playing on
  // to 0.6.
  Step(0.5f);
  animator.SetTrigger("Boost");
  Step(0.1f);
  // The first enter belongs to the first evaluation; the other two entries are the restart.
  EXPECT_EQ(journal, (std::vector<std::string>{"boost.enter", "boost.enter", "boost.exit"}));
  EXPECT_NEAR(animator.GetCurrentStateInfo().normalizedTime, 0.0f, 1e-6f);

  animator.SetTrigger("Done");
  Step(0.1f);
  EXPECT_TRUE(flag);
  animator.SetTrigger("Done");
  Step(0.1f);  // B.enter sets the flag, then A.exit clears it
  EXPECT_EQ(State(animator), "B");
  EXPECT_FALSE(flag);
}

TEST_F(AnimatorStateMachine, DuringATransitionTheSourceIsCurrentAndTheDestinationNext) {
  auto controller = std::make_shared<AnimatorController>();
  controller->AddTrigger("Go");
  controller->AddState("A", Clip(1.0f, true));
  controller->AddState("B", Clip(1.0f, true));
  controller->AddTransition("A", "B").When("Go").Over(0.25f);
  Animator& animator = Make(controller);
  Step(0.1f);
  animator.SetTrigger("Go");
  Step(0.1f);
  EXPECT_TRUE(animator.IsInTransition());
  EXPECT_EQ(State(animator), "A");
  EXPECT_TRUE(animator.GetNextStateInfo().IsName("B"));
  // Two frames of 0.125 s add up to exactly 0.25 s, with no rounding that could leave the fade a
  // hair short of its end.
  Step(0.125f, 2);
  EXPECT_FALSE(animator.IsInTransition());
  EXPECT_EQ(State(animator), "B");
  // Counted from when the transition started, not from its end.
  EXPECT_NEAR(animator.GetCurrentStateInfo().normalizedTime, 0.25f, 1e-5f);
  // With no transition running there is no next state, and its info carries the hash 0.
  EXPECT_EQ(animator.GetNextStateInfo().fullPathHash, 0);
}

TEST_F(AnimatorStateMachine, BehavioursAreThisAnimatorsOwnInControllerOrder) {
  auto controller = Basic();
  // Run's recorder is added first on purpose: the expected list follows the order of the states in
  // the controller, then the order of adding within a state.
  controller->layers[0].states[2].AddBehaviour<Recorder>("Recorder", &journal, std::string("run"));
  controller->layers[0].states[0].AddBehaviour<Recorder>("Recorder", &journal, std::string("idle"));
  controller->layers[0].states[0].AddBehaviour<Recorder>("Recorder", &journal, std::string("idle2"));
  Animator& first = Make(controller);
  // The controller was finalized by Make and is shared by both animators; the behaviours are not,
  // so the pointers compared at the end must differ.
  Animator& second = scene.CreateNode("Other").AddComponent<Animator>(controller);
  const std::vector<Recorder*> mine = first.GetBehaviours<Recorder>();
  ASSERT_EQ(mine.size(), 3u);
  EXPECT_EQ(mine[0]->name, "idle");
  EXPECT_EQ(mine[1]->name, "idle2");
  EXPECT_EQ(mine[2]->name, "run");
  EXPECT_NE(mine[0], second.GetBehaviour<Recorder>());
}

// --- parameters ---------------------------------------------------------------------------------

TEST_F(AnimatorStateMachine, ParametersListNamesHashesTypesAndMisuseIsReported) {
  auto controller = Basic();
  controller->AddFloat("Distance", 2.5f);
  controller->AddInt("Lives", 3);
  controller->AddBool("Grounded", true);
  Animator& animator = Make(controller);
  const auto parameters = animator.Parameters();
  // Basic declares two triggers, so the three parameters added here follow at indices 2 to 4.
  ASSERT_EQ(parameters.size(), 5u);
  EXPECT_EQ(parameters[2].name, "Distance");
  EXPECT_EQ(parameters[2].hash, StringToHash("Distance"));
  EXPECT_EQ(parameters[2].type, AnimatorParameterType::Float);
  EXPECT_EQ(animator.GetFloat("Distance"), 2.5f);
  EXPECT_EQ(animator.GetInteger("Lives"), 3);
  EXPECT_TRUE(animator.GetBool("Grounded"));

  LogCapture log;
  animator.SetFloat("Missing", 1.0f);
  animator.SetFloat("Lives", 1.0f);  // wrong type: ignored
  EXPECT_EQ(animator.GetInteger("Lives"), 3);
  // Reading an unknown parameter gives zero along with the warning.
  EXPECT_EQ(animator.GetFloat("Nope"), 0.0f);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "no parameter"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "\"Lives\" is an int, not a float"));
}

// --- enabling -----------------------------------------------------------------------------------

TEST_F(AnimatorStateMachine, DisabledAnimatorIsFrozenAndEnablingStartsOverAtTheEntry) {
  auto controller = Basic();
  controller->AddFloat("Speed", 1.0f);
  controller->layers[0].states[1].AddBehaviour<Recorder>("Recorder", &journal, std::string("jump"));
  Animator& animator = Make(controller);
  animator.SetTrigger("Jump");
  animator.SetFloat("Speed", 4.0f);
  // The first frame takes the trigger and enters Jump at 0; the other two advance it to 0.2, a
  // time that differs from a fresh start.
  Step(0.1f, 3);
  ASSERT_EQ(State(animator), "Jump");
  const float frozenAt = animator.GetCurrentStateInfo().normalizedTime;

  animator.SetEnabled(false);
  // Cleared after disabling, so whatever was recorded until then does not count and the journal
  // must stay empty through the next five frames.
  journal.clear();
  animator.SetTrigger("Run");  // still writable
  Step(0.1f, 5);
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(State(animator), "Jump");
  EXPECT_EQ(animator.GetCurrentStateInfo().normalizedTime, frozenAt);
  EXPECT_TRUE(animator.IsTriggerSet(StringToHash("Run")));

  animator.SetEnabled(true);  // starts over
  // Enabling resets at once, without waiting for an evaluation: state, time, parameters back to
  // their defaults (Speed from 4 to 1) and pending triggers dropped.
  EXPECT_EQ(State(animator), "Idle");
  EXPECT_EQ(animator.GetCurrentStateInfo().normalizedTime, 0.0f);
  EXPECT_EQ(animator.GetFloat("Speed"), 1.0f);
  EXPECT_FALSE(animator.IsTriggerSet(StringToHash("Run")));

  // The same for the node: a pooled object comes back in its entry state.
  animator.SetTrigger("Jump");
  // Moves on to Jump, so that finding Idle after the node is active again proves a reset.
  Step(0.1f);
  node.SetActive(false);
  Step(0.1f);
  node.SetActive(true);
  EXPECT_EQ(State(animator), "Idle");
  // One more evaluation shows that no request from before the pause is left to move it out of
  // Idle.
  Step(0.1f);
  EXPECT_EQ(State(animator), "Idle");
}

TEST_F(AnimatorStateMachine, ACallbackThatDisablesTheAnimatorStopsTheEvaluation) {
  struct Disabler : StateMachineBehaviour {
    void OnStateEnter(Animator& animator, const AnimatorStateInfo&, int) override {
      animator.SetEnabled(false);
    }
  };
  auto controller = Basic();
  controller->layers[0].states[1].AddBehaviour<Disabler>("Disabler");
  // Idle has to have a recorder, because the point is the absence of its exit from the journal.
  controller->layers[0].states[0].AddBehaviour<Recorder>("Recorder", &journal, std::string("idle"), false);
  Animator& animator = Make(controller);
  Step(0.1f);
  animator.SetTrigger("Jump");
  Step(0.1f);  // Jump's enter disables: Idle's exit never runs in that evaluation
  EXPECT_EQ(journal, (std::vector<std::string>{"idle.enter"}));
  EXPECT_FALSE(animator.IsEnabled());
}

TEST_F(AnimatorStateMachine, SeveralLayersShareATriggerAndEachPlaysItsOwnState) {
  auto controller = Basic();
  controller->AddLayer("Upper");
  // The last argument is the layer: Basic fills layer 0 and the one just added is layer 1.
  controller->AddState("A", Clip(1.0f, true), 1);
  controller->AddState("B", Clip(1.0f, true), 1);
  controller->AddTransition("A", "B", 1).When("Jump");
  Animator& animator = Make(controller);
  EXPECT_EQ(animator.LayerCount(), 2);
  animator.SetTrigger("Jump");
  Step(0.1f);
  EXPECT_EQ(State(animator, 0), "Jump");
  EXPECT_EQ(State(animator, 1), "B");  // cleared only after every layer saw it
  // A full path starts with the name of the state's own layer.
  EXPECT_EQ(animator.GetCurrentStateInfo(1).fullPathHash, StringToHash("Upper.B"));
  EXPECT_FALSE(animator.IsTriggerSet(StringToHash("Jump")));
  // A exists only in the second layer, so a search that stopped at layer 0 would not find it.
  animator.Play("A", -1);  // the first layer that has it
  Step(0.1f);
  EXPECT_EQ(State(animator, 1), "A");
}

TEST_F(AnimatorStateMachine, FinalizeReportsBrokenControllers) {
  struct Case {
    const char* name;
    // A plain function pointer is enough, because the lambdas below capture nothing. Each one
    // breaks an otherwise valid Basic in a single way.
    void (*build)(AnimatorController&);
    const char* message;
  };
  const Case cases[] = {
      {"unknown destination", [](AnimatorController& c) { c.AddTransition("Idle", "Nowhere").When("Jump"); },
       "unknown state \"Nowhere\""},
      {"undeclared parameter", [](AnimatorController& c) { c.AddTransition("Idle", "Jump").When("Jmp"); },
       "undeclared parameter"},
      {"wrong mode",
       [](AnimatorController& c) { c.AddTransition("Idle", "Jump").When("Jump", ConditionMode::Greater); },
       "does not apply to trigger"},
      {"no condition, no exit time", [](AnimatorController& c) { c.AddTransition("Idle", "Jump"); },
       "needs at least one condition"},
      {"unknown entry", [](AnimatorController& c) { c.layers[0].entryName = "Sleep"; },
       "entry state \"Sleep\""},
      {"duplicate parameter", [](AnimatorController& c) { c.AddTrigger("Jump"); }, "declared twice"},
  };
  for (const Case& c : cases) {
    // Built anew for each row, since the damage done by one build would otherwise be reported
    // again in the next.
    auto controller = Basic();
    c.build(*controller);
    LogCapture log;
    // An empty message would mean success. A failure is reported three ways, all checked here: the
    // returned text, the controller staying unfinalized, and exactly one logged error.
    const std::string message = controller->Finalize();
    EXPECT_NE(message.find(c.message), std::string::npos) << c.name << ": " << message;
    EXPECT_FALSE(controller->IsFinalized());
    EXPECT_EQ(log.Count(LogLevel::Error), 1) << c.name;
  }
}
