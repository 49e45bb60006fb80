/*
 * Sends triggers to the robber's animation controller, runs the frame loop in known time steps and
 * reads back which states the model and logic machines are in. Each test builds the robber first;
 * most then reset him, and those that need him on the rope go through the shared hanging setup.
 * Waits are measured by running a coroutine and counting frames until it ends. Two tests look at
 * the shipped data instead: one walks the states and watches the log, the other compares clip
 * paths with the prefab.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "CharacterFsmFixture.h"
#include "engine/core/Log.h"
#include "game/character/animation/CharacterAnimationController.h"
#include "game/character/fsm/StateMachine.h"
#include "game/flow/StartAction.h"
#include "support/AllocationCounter.h"

using namespace Engine;
using namespace CharacterFsmTest;
using Gameplay::Animations::CharacterAnimationController;
using Gameplay::Animations::StartAction;
using Gameplay::Character::FSM::StateMachine;

namespace {

constexpr float kFrame = 0.125f;  // exact in binary: waits end on a known frame

struct RobberModelTest : RobberFixture {
  // The robber as the run leaves him after the start: hanging on the rope below the roof.
  void BuildHanging() {
    // Both machines are reset and given one frame before Start is set, because a reset drops
    // pending triggers. The 24 frames make 3 s, well past the 15 frames after which the start test
    // already sees Hang.
    Build();
    stateMachine->Reset();
    animation->Reset();
    Frames(1);
    animation->SetTrigger(CharacterAnimationController::StartHash);
    Frames(24, kFrame);
    // A failed ASSERT in a helper returns only from the helper, so the calling test still runs on
    // from the wrong state.
    ASSERT_EQ(ModelState(), "Hang");
  }
  // Returns the number of frames the trigger's coroutine took, counted in steps of 0.125 s.
  int Wait(std::int32_t trigger, bool resetAll) {
    return FramesUntilDone(runner, loop, kFrame, [this, trigger, resetAll] {
      return animation->SetTriggerWaiter(trigger, resetAll);
    });
  }
};

}  // namespace

TEST_F(RobberModelTest, EveryClipPosesOnlyTheDocumentedNodes) {
  // Captured before Build so that messages logged while the robber is built count as well.
  LogCapture log;
  Build();
  // Visit every state once; a curve whose node is missing would be reported as it binds.
  const std::int32_t road[] = {CharacterAnimationController::StartHash, CharacterAnimationController::PushOff,
                               CharacterAnimationController::Fever,     CharacterAnimationController::Pick,
                               CharacterAnimationController::Caught,    CharacterAnimationController::ToCar};
  for (std::int32_t trigger : road) {
    animation->SetTrigger(trigger);
    // 12 frames give each trigger 1.5 s, so its state is entered and its curves are bound before
    // the next trigger.
    Frames(12, kFrame);
  }
  // Shows that the road was followed to its end; without this, a robber stuck in one state would
  // also log no warning.
  EXPECT_EQ(ModelState(), "Victory");
  EXPECT_EQ(log.Count(LogLevel::Warning), 0) << (log.Entries().empty() ? "" : log.Entries()[0].message);
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(RobberModelTest, EveryCurveNamesANodeOfTheShippedRobberModel) {
  const std::filesystem::path assets = std::filesystem::path(RAPPEL_SOURCE_DIR) / "assets";
  const nlohmann::json robberPrefab =
      nlohmann::json::parse(std::ifstream(assets / "prefabs/robber/robber.json"));
  // Points into robberPrefab, which therefore has to outlive the walk below.
  const nlohmann::json* modelNode = nullptr;
  for (const nlohmann::json& child : robberPrefab.at("children"))
    if (child.at("name") == "Model") modelNode = &child;
  ASSERT_TRUE(modelNode);
  std::set<std::string> nodes;
  // The lambda receives itself as self, since a lambda has no name to call itself by.
  auto collect = [&nodes](auto& self, const nlohmann::json& node, const std::string& path) -> void {
    if (!node.contains("children")) return;
    for (const nlohmann::json& child : node.at("children")) {
      // Paths start below Model, as the curves write them: the left leg is stored as
      // "Body/LeftLeg", not "Model/Body/LeftLeg".
      const std::string childPath = (path.empty() ? "" : path + "/") + child.at("name").get<std::string>();
      nodes.insert(childPath);
      self(self, child, childPath);
    }
  };
  collect(collect, *modelNode, "");

  int curves = 0;
  for (const auto& entry : std::filesystem::directory_iterator(assets / "animators/robber/clips")) {
    const nlohmann::json clip = nlohmann::json::parse(std::ifstream(entry.path()));
    for (const nlohmann::json& curve : clip.at("curves")) {
      ++curves;
      // EXPECT rather than ASSERT, so one run lists all the curves that name a missing node.
      EXPECT_TRUE(nodes.count(curve.at("path").get<std::string>()))
          << entry.path().filename() << ": " << curve.at("path");
    }
  }
  // An empty clip folder would otherwise pass without checking a single curve.
  EXPECT_GT(curves, 0);
}

TEST_F(RobberModelTest, TheStartAnimationJumpsOffTheRoofThenAnnouncesItsEnd) {
  Build();
  stateMachine->Reset();
  Frames(1);
  int completions = 0;
  StartAction::OnComplete.Subscribe([&completions] { ++completions; });
  const glm::quat idlePose = robber->FindChild("Model/Body/LeftLeg")->LocalRotation();

  animation->SetTrigger(CharacterAnimationController::StartHash);
  Frames(4, kFrame);  // 0.5 s: still on the parapet
  EXPECT_EQ(ModelState(), "Start");
  EXPECT_EQ(LogicState(), "RoofRest");
  EXPECT_NE(robber->FindChild("Model/Body/LeftLeg")->LocalRotation(), idlePose) << "the clip poses the legs";
  Frames(3, kFrame);  // past the kick at 0.54 s into the clip; the logic machine follows a frame later
  EXPECT_EQ(LogicState(), "RoofJump");
  // The whole journal is compared, so a second entry or an entry into another journaled state
  // would fail too.
  EXPECT_EQ(JournalState::journal, (std::vector<std::string>{"RoofJump.enter"}));
  EXPECT_EQ(completions, 0);

  // 4 + 3 + 8 frames make 1.875 s since the trigger, enough for the clip to end and the model to
  // settle in Hang.
  Frames(8, kFrame);
  EXPECT_EQ(ModelState(), "Hang");
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(LogicState(), "RoofJump") << "the roof jump waits for StartMove";
}

TEST_F(RobberModelTest, WaitedStatesAreEnteredAtOnceSoTheWaitIsTheirOwnLength) {
  struct Case {
    std::int32_t trigger;
    const char* state;
    int frames;  // of 0.125 s: one, then the state's length
  };
  // PickLoot lasts 4 frames of 0.125 s, so 0.5 s; Caught and ToCar last 8, so 1 s. The extra frame
  // is the one in which the state is entered.
  const Case cases[] = {{CharacterAnimationController::Pick, "PickLoot", 1 + 4},
                        {CharacterAnimationController::Caught, "Caught", 1 + 8},
                        {CharacterAnimationController::ToCar, "ToCar", 1 + 8}};
  for (const Case& c : cases) {
    BuildHanging();
    // If the new state waited for the push-off to finish, the rest of that clip would be added to
    // the count.
    animation->SetTrigger(CharacterAnimationController::PushOff);  // from the middle of a push-off
    Frames(2, kFrame);
    ASSERT_EQ(ModelState(), "PushOff");
    EXPECT_EQ(Wait(c.trigger, c.trigger == CharacterAnimationController::ToCar), c.frames) << c.state;
    // The next case builds its own robber, so this one has to leave the scene first.
    scene.Destroy(*robber);
    Frames(1);
  }
}

TEST_F(RobberModelTest, AfterTheCaughtClipHeFallsAndAfterTheCarJumpHeCheers) {
  BuildHanging();
  EXPECT_EQ(Wait(CharacterAnimationController::Caught, false), 9);
  Frames(2, kFrame);  // FallDown at the clip's end asks for the fall
  EXPECT_EQ(ModelState(), "Fall");

  animation->Reset();
  Frames(1);
  EXPECT_EQ(ModelState(), "Idle");
  // JumpToCar starts from Idle here and takes the same 1 + 8 frames as waiting on the ToCar
  // trigger from a push-off.
  EXPECT_EQ(FramesUntilDone(runner, loop, kFrame, [this] { return animation->JumpToCar(); }), 9);
  Frames(2, kFrame);
  EXPECT_EQ(ModelState(), "Victory");
  Frames(20, kFrame);
  EXPECT_EQ(ModelState(), "Victory") << "he cheers until the next level";
}

TEST_F(RobberModelTest, PushOffAndFeverRestartOnTheirTriggerAndReturnToHang) {
  BuildHanging();
  for (std::int32_t trigger : {CharacterAnimationController::PushOff, CharacterAnimationController::Fever}) {
    const std::string state = trigger == CharacterAnimationController::PushOff ? "PushOff" : "Fever";
    animation->SetTrigger(trigger);
    Frames(3, kFrame);
    ASSERT_EQ(ModelState(), state);
    // Taken 3 frames in. Two frames after the second trigger, a restarted state is earlier than
    // this, while one that simply played on would be later.
    const float before = model->GetCurrentStateInfo().normalizedTime;
    animation->SetTrigger(trigger);
    Frames(2, kFrame);
    EXPECT_EQ(ModelState(), state);
    EXPECT_LT(model->GetCurrentStateInfo().normalizedTime, before) << state << " started over";
    Frames(12, kFrame);
    EXPECT_EQ(ModelState(), "Hang") << state;
  }
}

TEST_F(RobberModelTest, ResetReturnsTheModelToIdleFromEveryState) {
  struct Case {
    // Triggers fired in order after Hang, 3 frames apart; an empty road leaves him in Hang.
    std::vector<std::int32_t> road;
    const char* state;
  };
  const Case cases[] = {
      {{}, "Hang"},
      {{CharacterAnimationController::PushOff}, "PushOff"},
      {{CharacterAnimationController::Fever}, "Fever"},
      {{CharacterAnimationController::Pick}, "PickLoot"},
      {{CharacterAnimationController::Caught}, "Caught"},
      {{CharacterAnimationController::Caught, CharacterAnimationController::Caught}, "Fall"},
      {{CharacterAnimationController::ToCar}, "ToCar"},
      {{CharacterAnimationController::ToCar, StringToHash("Victory")}, "Victory"},
  };
  for (const Case& c : cases) {
    BuildHanging();
    for (std::int32_t trigger : c.road) {
      animation->SetTrigger(trigger);
      Frames(3, kFrame);
    }
    ASSERT_EQ(ModelState(), c.state);
    animation->SetTrigger(CharacterAnimationController::Fever);  // pending from the old run
    animation->Reset();
    Frames(1);
    EXPECT_EQ(ModelState(), "Idle") << "from " << c.state;
    // One more second without a trigger: a Fever that had survived the reset would have taken him
    // out of Idle by now.
    Frames(8, kFrame);
    EXPECT_EQ(ModelState(), "Idle") << "from " << c.state << ": nothing pending";
    scene.Destroy(*robber);
    Frames(1);
  }
}

// Under AddressSanitizer the body is empty and the test passes without measuring anything.
TEST_F(RobberModelTest, SteadyFramesOfBothMachinesAllocateNothing) {
#if !defined(__SANITIZE_ADDRESS__)
  BuildHanging();
  stateMachine->SetTrigger(StateMachine::StartMove, false);
  Frames(120);  // every state's first visit behind us
  ::Test::AllocationCounter counter;
  for (int frame = 0; frame < 600; ++frame) {
    // PushOff fires at frames 0, 40, 80 and so on, Fever at 100, 300 and 500. These leave 20 when
    // divided by 40, so the two are not set in the same frame.
    if (frame % 40 == 0) animation->SetTrigger(CharacterAnimationController::PushOff);
    if (frame % 200 == 100) animation->SetTrigger(CharacterAnimationController::Fever);
    Frames(1);
  }
  EXPECT_EQ(counter.Count(), 0u);
  // Confirms that the logic machine was still in Move, so the count covers the descent and not a
  // resting state.
  EXPECT_EQ(LogicState(), "Move");
#endif
}
