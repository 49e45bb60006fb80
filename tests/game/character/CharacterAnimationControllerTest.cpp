/*
 * Checks how the character animation components set model triggers, how long their waiting
 * sequences last, and how their authored fields load. Most tests build a small machine in code,
 * start a sequence on a coroutine runner or set a trigger directly, then step the frame loop by
 * hand and read triggers and states back from the Animator. A trigger only becomes a state change
 * when a frame is stepped, so checks made before a step see pending triggers and checks made after
 * it see states. The field tests load prefabs from in-memory JSON instead, and the last test
 * repeats the waits on the shipped animators, where a cross-fade delays the trigger.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CharacterFsmFixture.h"
#include "engine/animation/AnimationAssets.h"
#include "engine/animation/Animator.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/AssetError.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/loop/FrameLoop.h"
#include "game/character/CharacterRegistration.h"
#include "game/character/animation/AnimationController.h"
#include "game/character/animation/CharacterAnimationController.h"
#include "game/character/fsm/StateMachine.h"
#include "game/flow/CoroutineRunner.h"

using namespace Engine;
using Gameplay::Animations::AnimationController;
using Gameplay::Animations::CharacterAnimationController;
using Gameplay::Character::FSM::StateMachine;

namespace {

constexpr float kFrame = 0.125f;  // exact in binary: waits end on a known frame

// The events are pairs of a time in seconds and the name of the function to call. Without any, the
// clip serves only as a length to wait for.
std::shared_ptr<AnimationClip> Clip(float length, std::vector<std::pair<float, const char*>> events = {}) {
  auto clip = std::make_shared<AnimationClip>();
  clip->length = length;
  for (const auto& [time, function] : events) clip->AddEvent(time, function);
  return clip;
}

// The model machine with every trigger of the robber's model; "Caught" and "ToCar" go
// instantly into states of the given lengths; "Start" plays a clip whose events call back.
std::shared_ptr<AnimatorController> ModelController(float caughtLength, float toCarLength) {
  // Idle is added first and is where the machine starts. PickLoot, PushOff, Fever and Victory have
  // no transition here, so once set they stay set and a test can read them back after any number
  // of frames.
  auto controller = std::make_shared<AnimatorController>();
  for (const char* trigger : {"Start", "Caught", "PickLoot", "PushOff", "Fever", "ToCar", "Reset", "Victory"})
    controller->AddTrigger(trigger);
  controller->AddState("Idle");
  controller->AddState("Caught", Clip(caughtLength));
  controller->AddState("ToCar", Clip(toCarLength));
  controller->AddState("Start", Clip(1.0f, {{0.2f, "RoofJump"},
                                            {0.3f, "ItemPicked"},
                                            {0.4f, "PushOffStarted"},
                                            {0.5f, "FallDown"},
                                            {0.6f, "Victory"}}));
  // Caught is taken only from Idle, while ToCar and Reset are taken from any state. A Caught
  // trigger set during Start therefore stays pending, which the clip callback test relies on.
  controller->AddTransition("Idle", "Caught").When("Caught");
  controller->AddTransition("Idle", "Start").When("Start");
  controller->AddAnyStateTransition("ToCar").When("ToCar");
  controller->AddAnyStateTransition("Idle").When("Reset");
  // Finalize returns an error text, empty on success. EXPECT is used because the ASSERT macros
  // cannot stand in a function that returns a value.
  EXPECT_EQ(controller->Finalize(), "");
  return controller;
}

// A robber root with a logic machine and StateMachine (optional), and a model below it with
// the model machine and its CharacterAnimationController. One rig per case.
struct ModelRig {
  // Member order matters: the loop and the node references below are initialised from the scene,
  // so it has to be declared first, and it is destroyed last.
  Scene scene;
  FrameLoop loop{scene};
  // The runner sits on a node of its own, so a sequence can outlive the model it animates.
  Others::CoroutineRunner& runner = scene.CreateNode("Runner").AddComponent<Others::CoroutineRunner>();
  Node& root = scene.CreateNode("Robber");
  Animator* logic = nullptr;
  StateMachine* stateMachine = nullptr;
  Node& modelNode = scene.CreateNode("Model", &root);
  Animator* model = nullptr;
  CharacterAnimationController* animation = nullptr;

  explicit ModelRig(float caughtLength = 0.5f, float toCarLength = 1.0f, bool withStateMachine = true) {
    if (withStateMachine) {
      auto controller = std::make_shared<AnimatorController>();
      controller->AddTrigger("Jump");
      // RoofRest has no transition on Jump, so a Jump set by the model's callback stays set and
      // can be checked many frames later.
      controller->AddState("RoofRest");
      EXPECT_EQ(controller->Finalize(), "");
      logic = &root.AddComponent<Animator>(controller);
      stateMachine = &root.AddComponent<StateMachine>();
      stateMachine->Initialize();
    }
    model = &modelNode.AddComponent<Animator>(ModelController(caughtLength, toCarLength));
    animation = &modelNode.AddComponent<CharacterAnimationController>();
  }

  // Names come in the order the parameters were added, not the order they were set: Caught set
  // after PushOff and Fever is still listed first. Expected lists must follow that order.
  std::vector<std::string> ModelTriggers() const {
    std::vector<std::string> set;
    for (const AnimatorParameter& parameter : model->Parameters())
      if (parameter.type == AnimatorParameterType::Trigger && model->IsTriggerSet(parameter.hash))
        set.push_back(parameter.name);
    return set;
  }
  bool ModelIn(const char* state) const { return model->GetCurrentStateInfo().IsName(state); }

  // Takes a callable that makes the sequence, not a finished one, so that the shared helper
  // decides when it is made and started.
  template <typename MakeSequence>
  int FramesUntilDone(MakeSequence make) {
    return CharacterFsmTest::FramesUntilDone(runner, loop, kFrame, make);
  }
};

}  // namespace

TEST(CharacterAnimationWaiters, TakeOneFramePlusTheLengthOfTheStateTheTriggerLeadsTo) {
  struct Case {
    float length;
    int frames;  // of 0.125 s after the one the sequence started in
  };
  // The wait is one frame for the trigger to be taken plus the state's length: 0.5 / 0.125 = 4
  // frames, plus 1, gives 5; 1.0 s gives 8 + 1 = 9. A state of no length still costs the one
  // frame.
  for (const Case& c : {Case{0.0f, 1}, Case{0.5f, 5}, Case{1.0f, 9}}) {
    ModelRig rig(c.length, c.length);
    EXPECT_EQ(rig.FramesUntilDone([&rig] {
      return rig.animation->SetTriggerWaiter(CharacterAnimationController::Caught, false);
    }),
              c.frames)
        << "caught, " << c.length << " s";
    EXPECT_TRUE(rig.ModelIn("Caught"));
    // The second wait starts from Caught in the same rig, which works because ToCar can be entered
    // from any state.
    EXPECT_EQ(rig.FramesUntilDone([&rig] { return rig.animation->JumpToCar(); }), c.frames)
        << "to car, " << c.length << " s";
    EXPECT_TRUE(rig.ModelIn("ToCar"));
  }
}

TEST(CharacterAnimationWaiters, SetTheirTriggerWhenStartedKeepingOrClearingTheOthers) {
  // JumpToCar takes no resetAll argument and clears the other triggers by itself, so in its case
  // resetAll only appears in the failure message.
  struct Case {
    bool jumpToCar;
    bool resetAll;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {false, false, {"Caught", "PushOff", "Fever"}}, {false, true, {"Caught"}}, {true, true, {"ToCar"}}};
  for (const Case& c : cases) {
    ModelRig rig;
    rig.model->SetTrigger("PushOff");
    rig.model->SetTrigger("Fever");
    Routine sequence =
        c.jumpToCar ? rig.animation->JumpToCar()
                    : rig.animation->SetTriggerWaiter(CharacterAnimationController::Caught, c.resetAll);
    // Making a sequence runs none of its body. Run then executes it up to its first wait at once,
    // which is why the new trigger is visible below without a frame being stepped.
    EXPECT_EQ(rig.ModelTriggers(), (std::vector<std::string>{"PushOff", "Fever"})) << "made, not yet started";
    rig.runner.Run(std::move(sequence));
    EXPECT_EQ(rig.ModelTriggers(), c.expected) << "jumpToCar " << c.jumpToCar << ", resetAll " << c.resetAll;
  }
}

TEST(CharacterAnimationWaiters, EndQuietlyWhenTheModelIsDestroyedWhileTheyWait) {
  // With 0 frames the model goes before its trigger was ever evaluated; with 2 it goes in the
  // middle of a wait that would take 9 frames.
  for (int framesBeforeDestroy : {0, 2}) {
    ModelRig rig(1.0f, 1.0f);
    Others::CoroutineRunner& runner = rig.runner;
    RoutineHandle handle = runner.Run(rig.animation->JumpToCar());
    rig.loop.Run(framesBeforeDestroy, kFrame);
    rig.scene.Destroy(rig.modelNode);
    rig.scene.FlushDestroyed();  // gone before the sequence next resumes
    // Twelve frames are more than the full 9 of the wait, so a sequence still running after them
    // is stuck and not merely late.
    rig.loop.Run(12, kFrame);
    EXPECT_FALSE(runner.IsRunning(handle)) << framesBeforeDestroy;
  }
}

TEST(CharacterAnimationTriggers, SetTriggerResetAndTheClipCallbacks) {
  ModelRig rig;
  rig.animation->SetTrigger(CharacterAnimationController::PushOff);
  // Passing false adds to the triggers already set; passing true, as with Pick below, clears them
  // first.
  rig.animation->SetTrigger(CharacterAnimationController::Fever, false);
  EXPECT_EQ(rig.ModelTriggers(), (std::vector<std::string>{"PushOff", "Fever"}));
  rig.animation->SetTrigger(CharacterAnimationController::Pick, true);
  EXPECT_EQ(rig.ModelTriggers(), (std::vector<std::string>{"PickLoot"}));
  rig.animation->Reset();
  EXPECT_EQ(rig.ModelTriggers(), (std::vector<std::string>{"Reset"}));
  // This also clears the pending Reset, which could otherwise lead the machine back to Idle from
  // any state once frames are stepped below.
  rig.animation->ResetAllTriggers();
  EXPECT_TRUE(rig.ModelTriggers().empty());

  // FallDown and Victory set model triggers; RoofJump sets "Jump" on the logic machine;
  // ItemPicked and PushOffStarted change nothing. Every event finds its handler.
  LogCapture log;
  struct Expect {
    float seconds;  // into the start clip
    std::vector<std::string> model;
    bool jump;
  };
  rig.animation->SetTrigger(CharacterAnimationController::StartHash);
  rig.loop.Step(0.01f);
  ASSERT_TRUE(rig.ModelIn("Start"));
  // Each stop lies 0.05 s past one event of the clip, a margin wider than the 0.01 s step that
  // entered the state. At 0.55 FallDown (0.5) has set Caught, and at 0.65 Victory (0.6) has joined
  // it; Jump remains from the first stop on.
  const Expect steps[] = {{0.25f, {}, true},
                          {0.35f, {}, true},
                          {0.45f, {}, true},
                          {0.55f, {"Caught"}, true},
                          {0.65f, {"Caught", "Victory"}, true}};
  float at = 0.01f;
  for (const Expect& step : steps) {
    // Steps only the difference to the previous stop, for example 0.25 - 0.01 = 0.24 s, so that
    // one new event is passed each time.
    rig.loop.Step(step.seconds - at);
    at = step.seconds;
    EXPECT_EQ(rig.ModelTriggers(), step.model) << step.seconds;
    EXPECT_EQ(rig.logic->IsTriggerSet(StateMachine::Jump), step.jump) << step.seconds;
  }
  EXPECT_EQ(log.Count(LogLevel::Warning), 0);
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST(CharacterAnimationTriggers, RoofJumpWithoutAStateMachineIsLoggedNotFatal) {
  // The two lengths are the defaults, given only to reach the third argument.
  ModelRig rig(0.5f, 1.0f, /*withStateMachine=*/false);
  LogCapture log;
  rig.animation->RoofJump();
  EXPECT_TRUE(log.Contains(LogLevel::Error, "RoofJump without a StateMachine"));
}

TEST(CharacterAnimationTriggers, CurrentStateLengthIsThatOfTheFirstLayersCurrentState) {
  // 0.75 s differs from the lengths of the other states, so the value read at the end can only
  // come from Caught.
  ModelRig rig(0.75f, 1.0f);
  rig.loop.Step(kFrame);
  EXPECT_FLOAT_EQ(rig.animation->CurrentStateLength(), 0.0f);  // Idle has no clip
  rig.animation->SetTrigger(CharacterAnimationController::Caught);
  rig.loop.Step(kFrame);
  EXPECT_FLOAT_EQ(rig.animation->CurrentStateLength(), 0.75f);
}

// --- authored fields ----------------------------------------------------------------------

namespace {

struct AnimationFieldsTest : testing::Test {
  // The database is given the address of the component registry, so the registry has to be
  // declared before it.
  Assets::ComponentRegistry components;
  BehaviourRegistry behaviours;
  Assets::AssetDatabase database{std::string(RAPPEL_SOURCE_DIR) + "/assets", &components};
  Scene scene;

  AnimationFieldsTest() {
    Game::RegisterCharacterComponents(components);
    RegisterAnimationAssets(database, components, behaviours);
    // Stored in memory under an asset name, so prefabs can refer to it as if it were a file. The
    // lengths 2.0 and 0.5 differ so that a length read back tells which state is current.
    database.SetJson("animators/test_model", nlohmann::json::parse(R"({
      "parameters": [{ "name": "Reset", "type": "trigger" }, { "name": "Wave", "type": "trigger" }],
      "states": [
        { "name": "Idle", "clip": { "length": 2.0, "loop": true },
          "transitions": [{ "to": "Wave", "conditions": [{ "parameter": "Wave" }] }] },
        { "name": "Wave", "clip": { "length": 0.5 } }
      ] })"));
  }
  // Loads the JSON as a prefab and returns the error's text as a string of its own, since what()
  // does not outlive the exception. When loading succeeds the returned text holds none of the
  // fragments the callers search for, so their checks fail.
  std::string ErrorOf(const char* prefab) {
    database.SetJson("prefabs/bad", nlohmann::json::parse(prefab));
    try {
      database.Load<Assets::Prefab>("prefabs/bad");
    } catch (const Assets::AssetError& error) {
      return error.what();
    }
    return "(no error)";
  }
};

}  // namespace

TEST_F(AnimationFieldsTest, TheAnimatorFieldIsRequiredAndMustNameAnAnimator) {
  for (const char* type : {"CharacterAnimationController", "AnimationController"}) {
    const std::string missing = ErrorOf(
        (R"({ "name": "Officer", "components": [{ "type": ")" + std::string(type) + R"(" }] })").c_str());
    EXPECT_NE(missing.find("prefabs/bad"), std::string::npos) << missing;
    EXPECT_NE(missing.find("/components/0"), std::string::npos) << missing;
    EXPECT_NE(missing.find("\"animator\""), std::string::npos) << missing;

    // The child Body exists but has no Animator, so the reference finds a node and fails on the
    // component. The path in the error then goes down to the field itself.
    const std::string wrong =
        ErrorOf((R"({ "name": "Officer", "components": [{ "type": ")" + std::string(type) +
                 R"(", "animator": "@Body" }], "children": [{ "name": "Body" }] })")
                    .c_str());
    EXPECT_NE(wrong.find("prefabs/bad"), std::string::npos) << wrong;
    EXPECT_NE(wrong.find("/components/0/animator"), std::string::npos) << wrong;
    // Neither controller's type name contains "Animator", so finding it means that the message
    // names the component that was expected.
    EXPECT_NE(wrong.find("Animator"), std::string::npos) << wrong;
  }
}

TEST_F(AnimationFieldsTest, AnAnimationControllerDrivesTheAnimatorItNames) {
  database.SetJson("prefabs/officer", nlohmann::json::parse(R"({
    "name": "Officer",
    "components": [{ "type": "AnimationController", "animator": "@Model:Animator" }],
    "children": [{ "name": "Model", "components": [{ "type": "Animator", "controller": "animators/test_model" }] }]
  })"));
  Node& officer = database.Load<Assets::Prefab>("prefabs/officer")->Instantiate(scene, components);
  FrameLoop loop(scene);
  auto& controller = *officer.Get<AnimationController>();
  Animator& animator = *officer.FindChild("Model")->Get<Animator>();
  // The first step brings the machine into Idle, whose clip is 2 s long.
  loop.Step(0.1f);
  EXPECT_FLOAT_EQ(controller.Length(), 2.0f);

  controller.SetTrigger(StringToHash("Wave"), false);
  controller.ResetTrigger(StringToHash("Wave"));
  EXPECT_FALSE(animator.IsTriggerSet(StringToHash("Wave")));
  // Reset is left pending on purpose, to show that the next call clears it before setting Wave.
  controller.SetTrigger(StringToHash("Reset"), false);
  controller.SetTrigger(StringToHash("Wave"), true);
  EXPECT_FALSE(animator.IsTriggerSet(StringToHash("Reset")));
  loop.Step(0.1f);
  EXPECT_TRUE(animator.GetCurrentStateInfo().IsName("Wave"));
  EXPECT_FLOAT_EQ(controller.Length(), 0.5f);

  // Layer 0, at normalised time 1.
  controller.Play(StringToHash("Idle"), 0, 1);  // at its end
  EXPECT_TRUE(animator.GetCurrentStateInfo().IsName("Wave")) << "a jump takes effect at the next evaluation";
  loop.Step(0.01f);
  EXPECT_TRUE(animator.GetCurrentStateInfo().IsName("Idle"));
  // Idle loops, yet its time is not wrapped back below 1.
  EXPECT_GE(animator.GetCurrentStateInfo().normalizedTime, 1.0f);

  // Another animation set: the machine starts over in its entry state with the new clips.
  auto other = std::make_shared<AnimatorController>();
  other->AddTrigger("Reset");
  other->AddState("Idle", Clip(3.0f));
  ASSERT_EQ(other->Finalize(), "");
  // Both sets call their entry state Idle, so only the length, 3 s against 2 s, shows that the new
  // clip is in use.
  controller.Load(other);
  loop.Step(0.1f);
  EXPECT_EQ(animator.Controller(), other);
  EXPECT_FLOAT_EQ(controller.Length(), 3.0f);
}

// --- waits started during the shipped push-off -> hang cross-fade -------------------------

namespace {

// One robber of the shipped animators a case.
struct ShippedModel : CharacterFsmTest::RobberFixture {
  static constexpr float kStep = 1.0f / 64.0f;  // exact in binary; the fade is 6.4 frames

  ShippedModel() { Build(); }
  // Google Test leaves TestBody pure virtual; an empty one lets a test create the fixture as a
  // plain object, a fresh one for each case. SetUp is not called on such an object, which is why
  // the constructor builds the robber.
  void TestBody() override {}
  // Pushes off and steps until the push-off fades into the hang, then `framesIntoFade` more.
  void IntoThePushOffFade(int framesIntoFade) {
    model->Play("PushOff");
    // The limit of 100 frames turns a fade that never starts into a failed assertion instead of an
    // endless loop. While fading, the current state is still PushOff.
    for (int frame = 0; frame < 100 && !model->IsInTransition(); ++frame) Frames(1, kStep);
    ASSERT_TRUE(model->IsInTransition() && ModelState() == "PushOff");
    Frames(framesIntoFade, kStep);
  }
};

}  // namespace

// Set while the model fades from the push-off into the hang, the trigger is taken only once
// the fade has ended: the wait still lasts the whole state it leads to, from when that state
// shows. (It once measured the push-off being faded out, and the robber fell 0.4 s early.)
TEST(CharacterAnimationWaiters, CaughtAndToCarStartedInTheShippedPushOffFadeWaitTheirWholeState) {
  constexpr float kStep = ShippedModel::kStep;
  struct Case {
    const char* state;
    bool toCar;
    float length;  // seconds of the state's shipped clip
  };
  for (const Case c : {Case{"Caught", false, 1.0f}, Case{"ToCar", true, 1.0f}}) {
    // Counts 0 to 7 go through the whole fade of 6.4 frames and just past its end, where the
    // trigger no longer has to wait for it.
    for (int framesIntoFade = 0; framesIntoFade < 8; ++framesIntoFade) {
      SCOPED_TRACE(std::string(c.state) + ", " + std::to_string(framesIntoFade) + " frames into the fade");
      ShippedModel rig;
      rig.IntoThePushOffFade(framesIntoFade);
      RoutineHandle handle = rig.runner.Run(
          c.toCar ? rig.animation->JumpToCar()
                  : rig.animation->SetTriggerWaiter(CharacterAnimationController::Caught, false));
      // -1 means that the state has not shown yet; otherwise this is the index of the first frame
      // that showed it.
      int shown = -1;
      int frame = 0;
      for (; frame < 200 && rig.runner.IsRunning(handle); ++frame) {
        rig.Frames(1, kStep);
        if (shown < 0 && rig.ModelState() == c.state) shown = frame;
      }
      ASSERT_GE(shown, 0);
      ASSERT_FALSE(rig.runner.IsRunning(handle));
      // The frame count at exit is one more than the index of the last step. If the state shows at
      // index 5 and the wait ends during index 69, frame is 70 and the wait counts as 65 / 64 s,
      // about 1.016 s.
      const float waited = static_cast<float>(frame - shown) * kStep;
      EXPECT_GE(waited, c.length - 1e-4f);
      // Two frames of slack above the length: for a 1 s clip the wait may count from 64 to 66
      // frames.
      EXPECT_LE(waited, c.length + 2.0f * kStep);
    }
  }
}
