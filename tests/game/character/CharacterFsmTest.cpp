/*
 * Checks StateMachine on two kinds of Animator: small controllers built in code, and the robber's
 * authored logic machine that RobberFixture loads. The tests set triggers through StateMachine and
 * read the result back from the Animator, the log or the static JournalState journal. No frame
 * loop runs for the small controllers, so a trigger set there stays pending and can be listed. The
 * authored machine is stepped frame by frame, and its transitions use the triggers up. Initialize
 * has to come before the other StateMachine calls; one test leaves it until after the first call
 * on purpose.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CharacterFsmFixture.h"
#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/character/fsm/StateMachine.h"
#include "game/character/fsm/StateMachineState.h"
#include "game/flow/StartAction.h"

using namespace Engine;
using namespace CharacterFsmTest;
using Gameplay::Character::FSM::StateMachine;
using Gameplay::Character::FSM::StateMachineState;

namespace {

// A small machine built in code: two states with journal behaviours, one of them never
// entered, plus a behaviour that is no StateMachineState.
struct StateMachineTest : testing::Test {
  Scene scene;
  Node& root = scene.CreateNode("Robber");
  Animator* animator = nullptr;
  StateMachine* machine = nullptr;
  // Initialized from root, so it must stay declared below it. The controller is then on the node
  // before the constructor body adds the Animator and the StateMachine.
  FakeController& controller = root.AddComponent<FakeController>();

  StateMachineTest() {
    auto logic = std::make_shared<AnimatorController>();
    for (const char* trigger : {"Reset", "Jump", "Boost", "Finish"}) logic->AddTrigger(trigger);
    // Not a trigger: it is here so that a reset reaching beyond the triggers would show.
    logic->AddFloat("Distance", 3.0f);
    logic->AddState("RoofRest").AddBehaviour<Gameplay::Animations::StartAction>("StartAction");
    logic->AddState("Move").AddBehaviour<JournalState>("MoveState");
    logic->AddState("Boost").AddBehaviour<JournalState>("BoostState");
    logic->AddTransition("RoofRest", "Move").When("Jump");
    // Finalize returns its complaint as text, empty on success. EXPECT and not ASSERT, because a
    // fatal assertion returns from the function and cannot be used in a constructor.
    EXPECT_EQ(logic->Finalize(), "");
    animator = &root.AddComponent<Animator>(logic);
    machine = &root.AddComponent<StateMachine>();
  }
  // The journal is static and outlives the fixture; left filled, it would leak entries into the
  // next test.
  ~StateMachineTest() override { JournalState::journal.clear(); }

  // Lists the pending triggers in the order of the animator's parameter list, not in the order
  // they were set, so expected lists must follow the parameters.
  std::vector<std::string> SetTriggers() const {
    std::vector<std::string> set;
    for (const AnimatorParameter& parameter : animator->Parameters())
      if (parameter.type == AnimatorParameterType::Trigger && animator->IsTriggerSet(parameter.hash))
        set.push_back(parameter.name);
    return set;
  }
};

}  // namespace

TEST_F(StateMachineTest, InitializeHandsTheMachineAndControllerToEveryStateBehaviour) {
  machine->Initialize();
  EXPECT_EQ(machine->Machine(), animator);
  // Selects by type, which leaves out the StartAction on RoofRest: two of the three behaviours
  // remain.
  const std::vector<JournalState*> states = animator->GetBehaviours<JournalState>();
  ASSERT_EQ(states.size(), 2u);
  for (JournalState* state : states) {  // "Boost" is never entered
    EXPECT_EQ(state->Machine(), animator);
    EXPECT_EQ(state->controller, &controller);
    EXPECT_EQ(state->initializeCalls, 1);
  }
  EXPECT_TRUE(JournalState::journal.empty()) << "initializing enters no state";
}

TEST_F(StateMachineTest, SetTriggerKeepsOrClearsTheOtherPendingTriggers) {
  struct Case {
    bool resetAll;
    std::vector<std::string> expected;
  };
  for (const Case& c : {Case{false, {"Jump", "Boost", "Finish"}}, Case{true, {"Finish"}}}) {
    machine->Initialize();
    // Both cases share one animator, and the first leaves Jump, Boost and Finish pending. Clearing
    // here keeps each case independent of the one before.
    animator->ResetAllTriggers();
    animator->SetTrigger("Jump");
    animator->SetTrigger("Boost");
    // With resetAll the clearing must spare Finish itself: {"Finish"} is expected, not an empty
    // list.
    machine->SetTrigger(StateMachine::Finish, c.resetAll);
    EXPECT_EQ(SetTriggers(), c.expected) << "resetAll " << c.resetAll;
  }
}

TEST_F(StateMachineTest, ResetLeavesOnlyResetAndNeverTouchesOtherParameters) {
  machine->Initialize();
  animator->SetTrigger("Jump");
  animator->SetTrigger("Boost");
  // Differs both from zero and from the default of 3, so either kind of reset would be noticed.
  animator->SetFloat("Distance", -1.5f);
  machine->Reset();
  EXPECT_EQ(SetTriggers(), (std::vector<std::string>{"Reset"}));
  EXPECT_FLOAT_EQ(animator->GetFloat("Distance"), -1.5f);
  // Unlike Reset, which leaves its own trigger pending, this clears that one too.
  machine->ResetAllTriggers();
  EXPECT_TRUE(SetTriggers().empty());
}

TEST(StateMachineWithoutTriggers, ResetAllTriggersChangesNothing) {
  Scene scene;
  Node& root = scene.CreateNode("Robber");
  auto logic = std::make_shared<AnimatorController>();
  // True and 2 are both non-zero, so a blanket clear of the parameters would change them.
  logic->AddBool("Grounded", true);
  logic->AddFloat("Distance", 2.0f);
  logic->AddState("Idle");
  ASSERT_EQ(logic->Finalize(), "");
  Animator& animator = root.AddComponent<Animator>(logic);
  StateMachine& machine = root.AddComponent<StateMachine>();
  machine.Initialize();
  // Capturing starts after Initialize, so only messages from ResetAllTriggers count.
  LogCapture log;
  machine.ResetAllTriggers();
  EXPECT_TRUE(animator.GetBool("Grounded"));
  EXPECT_FLOAT_EQ(animator.GetFloat("Distance"), 2.0f);
  EXPECT_TRUE(log.Entries().empty());
}

TEST(StateMachineMisuse, WithoutAnAnimatorEveryCallIsLoggedAndIgnored) {
  Scene scene;
  Node& root = scene.CreateNode("Robber");
  StateMachine& machine = root.AddComponent<StateMachine>();
  LogCapture log;
  machine.SetTrigger(StateMachine::Jump, false);  // before Initialize
  machine.Initialize();
  machine.Reset();
  machine.ResetAllTriggers();
  EXPECT_EQ(machine.Machine(), nullptr);
  // One error for each call: SetTrigger, Initialize, Reset and ResetAllTriggers. A Reset that
  // logged once for clearing and once for setting would make it five.
  EXPECT_EQ(log.Count(LogLevel::Error), 4);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "no Animator on the node"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "\"Robber\""));
}

// --- the authored logic machine ----------------------------------------------------------

using LogicMachineTest = RobberFixture;

// The code addresses parameters by hash, so renaming one in the asset still compiles; this test is
// what notices.
TEST_F(LogicMachineTest, EveryTriggerTheCodeSetsIsATriggerOfTheAuthoredMachine) {
  Build();
  const std::int32_t used[] = {StateMachine::Finish,    StateMachine::Lose,      StateMachine::Caught,
                               StateMachine::Boost,     StateMachine::PickBonus, StateMachine::Jump,
                               StateMachine::StartMove, StringToHash("Reset")};
  for (std::int32_t hash : used) {
    const int index = logic->Controller()->FindParameter(hash);
    // Fatal, because a negative index means not found and the next line indexes with it.
    ASSERT_GE(index, 0) << hash;
    EXPECT_EQ(logic->Parameters()[index].type, AnimatorParameterType::Trigger)
        << logic->Parameters()[index].name;
  }
  const int distance = logic->Controller()->FindParameter(StateMachine::Distance);
  ASSERT_GE(distance, 0);
  EXPECT_EQ(logic->Parameters()[distance].type, AnimatorParameterType::Float);
}

TEST_F(LogicMachineTest, EachGameplayStateCarriesItsBehaviourAndAllAreInitialized) {
  Build();
  const std::vector<JournalState*> states = logic->GetBehaviours<JournalState>();
  // One for each name in kBehaviourNames; RoofRest carries none.
  ASSERT_EQ(states.size(), 7u);
  for (JournalState* state : states) {
    EXPECT_EQ(state->Machine(), logic);
    EXPECT_EQ(state->controller, robber->Get<FakeController>());
  }
  // Which behaviour sits on which state: enter each state once and read the journal.
  const AnimatorController& controller = *logic->Controller();
  // Compared by authored type name: the fixture registers JournalState under all seven names, so
  // the instances' class cannot tell them apart.
  const std::pair<const char*, const char*> expected[] = {
      {"RoofJump", "RoofJumpState"},   {"Move", "MoveState"},     {"Boost", "BoostState"},
      {"PickBonus", "PickBonusState"}, {"Caught", "CaughtState"}, {"Lose", "LoseState"},
      {"Victory", "VictoryState"}};
  for (const auto& [state, behaviour] : expected) {
    const int index = controller.FindState(0, StringToHash(state));
    ASSERT_GE(index, 0) << state;
    const AnimatorState& authored = controller.layers[0].states[index];
    ASSERT_EQ(authored.behaviours.size(), 1u) << state;
    EXPECT_EQ(authored.behaviours[0].typeName, behaviour);
  }
  EXPECT_TRUE(
      controller.layers[0].states[controller.FindState(0, StringToHash("RoofRest"))].behaviours.empty());
}

TEST_F(LogicMachineTest, ARunGoesFromTheRoofThroughMoveBoostAndPickToVictory) {
  Build();
  Frames(1);
  EXPECT_EQ(LogicState(), "RoofRest");
  stateMachine->Reset();
  Frames(1);
  EXPECT_EQ(LogicState(), "RoofRest");

  struct Step {
    std::int32_t trigger;
    const char* state;
  };
  const Step steps[] = {{StateMachine::StartMove, "RoofRest"},  // pending: no way out of roof rest on it...
                        {StateMachine::Jump, "Move"},           // ...so the jump goes straight on into Move
                        {StateMachine::PickBonus, "PickBonus"}, {StateMachine::StartMove, "Move"},
                        {StateMachine::Boost, "Boost"},         {StateMachine::Finish, "Victory"}};
  for (const Step& step : steps) {
    stateMachine->SetTrigger(step.trigger, false);
    // Two frames, because the Jump step makes two transitions: RoofRest to RoofJump on Jump, then
    // RoofJump to Move on the StartMove still pending from the step before.
    Frames(2);
    EXPECT_EQ(LogicState(), step.state);
  }
  // The new state's enter comes before the old state's exit. RoofRest has no journal, so its exit
  // is absent, and Victory is not left: six enters, five exits.
  EXPECT_EQ(JournalState::journal,
            (std::vector<std::string>{"RoofJump.enter", "Move.enter", "RoofJump.exit", "PickBonus.enter",
                                      "Move.exit", "Move.enter", "PickBonus.exit", "Boost.enter", "Move.exit",
                                      "Victory.enter", "Boost.exit"}));
}

TEST_F(LogicMachineTest, BoostRestartsOnBoostAndLeavesForMoveWhenDistancePassesZero) {
  Build();
  // One transition per frame: RoofRest to RoofJump, to Move, to Boost.
  for (std::int32_t trigger : {StateMachine::Jump, StateMachine::StartMove, StateMachine::Boost}) {
    stateMachine->SetTrigger(trigger, false);
    Frames(1);
  }
  ASSERT_EQ(LogicState(), "Boost");
  JournalState::journal.clear();

  // A positive distance keeps the way to Move shut, so only the Boost trigger can act in the next
  // frame.
  logic->SetFloat(StateMachine::Distance, 4.0f);  // what the boost writes on entering
  stateMachine->SetTrigger(StateMachine::Boost, false);
  Frames(1);
  EXPECT_EQ(LogicState(), "Boost");
  // A restart also enters before it exits, on the same behaviour: whatever the exit undoes is
  // undone after the new entry has run.
  EXPECT_EQ(JournalState::journal, (std::vector<std::string>{"Boost.enter", "Boost.exit"}));

  logic->SetFloat(StateMachine::Distance, 0.0f);  // not yet past zero
  Frames(3);
  EXPECT_EQ(LogicState(), "Boost");
  logic->SetFloat(StateMachine::Distance, -0.01f);
  Frames(1);
  EXPECT_EQ(LogicState(), "Move");
}

TEST_F(LogicMachineTest, ResetBringsEveryStateBackToRoofRestAndDropsPendingTriggers) {
  Build();
  struct Case {
    const char* state;
    std::vector<std::int32_t> road;
  };
  const std::vector<std::int32_t> toMove = {StateMachine::Jump, StateMachine::StartMove};
  // Copies toMove before adding the last trigger, so each case owns its road, such as Jump,
  // StartMove, Boost.
  auto via = [&](std::int32_t last) {
    std::vector<std::int32_t> road = toMove;
    road.push_back(last);
    return road;
  };
  // The cases run in turn on one robber, each starting from the RoofRest that the previous Reset
  // restored. The first has an empty road and is checked before any frame has run, so the entry
  // state must be current right after Build.
  const Case cases[] = {{"RoofRest", {}},
                        {"RoofJump", {StateMachine::Jump}},
                        {"Move", toMove},
                        {"Boost", via(StateMachine::Boost)},
                        {"PickBonus", via(StateMachine::PickBonus)},
                        {"Caught", via(StateMachine::Caught)},
                        {"Lose", via(StateMachine::Lose)},
                        {"Victory", via(StateMachine::Finish)}};
  for (const Case& c : cases) {
    for (std::int32_t trigger : c.road) {
      stateMachine->SetTrigger(trigger, false);
      Frames(1);
    }
    ASSERT_EQ(LogicState(), c.state);
    // Left over from the run: a trigger the state has no transition for.
    stateMachine->SetTrigger(c.road.empty() ? StateMachine::StartMove : StateMachine::Jump, false);
    Frames(1);
    stateMachine->Reset();
    Frames(1);
    EXPECT_EQ(LogicState(), "RoofRest") << "from " << c.state;
    EXPECT_FALSE(logic->IsTriggerSet(StateMachine::Jump)) << "from " << c.state;
    EXPECT_FALSE(logic->IsTriggerSet(StateMachine::StartMove)) << "from " << c.state;
    // A Jump that outlived the reset would carry him from RoofRest to RoofJump within these
    // frames.
    Frames(3);
    EXPECT_EQ(LogicState(), "RoofRest") << "from " << c.state;
  }
}

TEST_F(LogicMachineTest, TerminalStatesIgnoreEveryTriggerButReset) {
  Build();
  for (std::int32_t last : {StateMachine::Caught, StateMachine::Lose, StateMachine::Finish}) {
    // Besides leaving the last terminal state, this drops the triggers piled up there. A leftover
    // Boost would otherwise pull the next round out of Move.
    stateMachine->Reset();
    Frames(1);
    for (std::int32_t trigger : {StateMachine::Jump, StateMachine::StartMove, last}) {
      stateMachine->SetTrigger(trigger, false);
      Frames(1);
    }
    const std::string terminal = LogicState();
    // Still being in Move would mean the last trigger was not taken, and the checks below would be
    // testing the wrong state.
    ASSERT_NE(terminal, "Move");
    for (std::int32_t trigger : {StateMachine::StartMove, StateMachine::Boost, StateMachine::PickBonus,
                                 StateMachine::Caught, StateMachine::Lose, StateMachine::Finish}) {
      // Nothing clears the ignored triggers between rounds, so each later one is tried with the
      // earlier ones still pending.
      stateMachine->SetTrigger(trigger, false);
      Frames(1);
      EXPECT_EQ(LogicState(), terminal);
    }
  }
}
