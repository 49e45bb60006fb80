/*
 * Checks a stack of game states with probe states that write each call into a shared journal. The
 * manager collects the states on its own node during Initialize, pushes the menu when the scene
 * starts and forwards frame work to the top state alone. Push, pop and switch each call Exit on
 * the state being left and then Enter on the next, passing each the other one. The tests compare
 * the journal, the stack depth and the tick counters, and expect refused requests to log an error
 * and leave the stack as it was.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/loop/FrameLoop.h"
#include "game/flow/GameStatesManager.h"
#include "support/AllocationCounter.h"

using namespace Engine;
using Managers::GameStatesManager;
using States::AState;
using States::State;

namespace {

// Writes every call into a shared journal as "<Name>.<Call>(<other>)" and checks what the
// manager reports as top during transitions.
struct ProbeState : AState {
  ProbeState(State name, std::vector<std::string>* journal) : name(name), journal(journal) {}
  // The first state entered has no predecessor and gets a null pointer, which is written as
  // "none".
  static std::string Label(const AState* s) { return s ? States::StateName(s->Name()) : "none"; }
  void Note(const std::string& call) { journal->push_back(States::StateName(name) + "." + call); }

  void Enter(AState* from) override {
    Note("Enter(" + Label(from) + ")");
    // The manager is asked during the call, because the answer changes once the transition is
    // over.
    topDuringEnter = Manager->TopState();
  }
  void Exit(AState* to) override { Note("Exit(" + Label(to) + ")"); }
  void Tick() override { ++ticks; }
  void FixedTick() override { ++fixedTicks; }
  void LateTick() override { ++lateTicks; }
  State Name() const override { return name; }
  void Initialize(GameStatesManager& manager) override {
    // The base call must stay: Enter uses the Manager pointer and needs it set before the first
    // transition.
    AState::Initialize(manager);
    Note("Initialize");
  }

  State name;
  std::vector<std::string>* journal;
  AState* topDuringEnter = nullptr;
  int ticks = 0, fixedTicks = 0, lateTicks = 0;
};

// The journal is declared before the scene, so it is destroyed after the probes that hold its
// address.
struct GameStatesManagerTest : testing::Test {
  std::vector<std::string> journal;
  Scene scene;
  FrameLoop loop{scene};
  Node& node = scene.CreateNode("States");
  GameStatesManager& manager = node.AddComponent<GameStatesManager>();
  ProbeState& menu = node.AddComponent<ProbeState>(State::Menu, &journal);
  ProbeState& game = node.AddComponent<ProbeState>(State::Game, &journal);
  ProbeState& over = node.AddComponent<ProbeState>(State::GameOver, &journal);

  void SetUp() override {
    manager.Initialize();
    // Drops the three Initialize entries, so each test starts with an empty journal and an empty
    // stack.
    journal.clear();
  }
  using Journal = std::vector<std::string>;
};

}  // namespace

TEST_F(GameStatesManagerTest, RegistersStatesInComponentOrderAndPublishesInstance) {
  std::vector<std::string> order;
  Node& other = scene.CreateNode("Other");
  auto& second = other.AddComponent<GameStatesManager>();
  other.AddComponent<ProbeState>(State::Complete, &order);
  other.AddComponent<ProbeState>(State::CompleteStep, &order);
  second.Initialize();
  EXPECT_EQ(order, (Journal{"Complete.Initialize", "CompleteStep.Initialize"}));
  // The instance is now the second manager, although the first still exists.
  EXPECT_EQ(GameStatesManager::Instance(), &second);
  EXPECT_NE(second.FindState(State::CompleteStep), nullptr);
  // The menu is registered with the first manager, and each manager knows just the states on its
  // own node.
  EXPECT_EQ(second.FindState(State::Menu), nullptr);
}

TEST_F(GameStatesManagerTest, SceneStartPushesMenuAndTicksReachOnlyTheTop) {
  loop.Step(0.02f);  // the empty stack before scene start forwards nothing: Start runs first
  // One step of 0.02 runs the scene start and then one update of each kind, all of which reach the
  // menu.
  EXPECT_EQ(journal, (Journal{"Menu.Enter(none)"}));
  EXPECT_EQ(manager.Depth(), 1u);
  EXPECT_EQ(menu.ticks, 1);
  EXPECT_EQ(menu.fixedTicks, 1);
  EXPECT_EQ(menu.lateTicks, 1);

  // A push leaves the menu on the stack, but it is exited and gets no more ticks until the pop
  // enters it again.
  manager.PushState(State::Game);
  EXPECT_EQ(journal, (Journal{"Menu.Enter(none)", "Menu.Exit(Game)", "Game.Enter(Menu)"}));
  EXPECT_EQ(manager.Depth(), 2u);
  loop.Step(0.02f);
  EXPECT_EQ(menu.ticks, 1);
  EXPECT_EQ(game.ticks, 1);
  EXPECT_EQ(game.fixedTicks, 1);
  EXPECT_EQ(game.lateTicks, 1);

  journal.clear();
  manager.PopState();
  EXPECT_EQ(journal, (Journal{"Game.Exit(Menu)", "Menu.Enter(Game)"}));
  EXPECT_EQ(manager.TopState(), &menu);
  EXPECT_EQ(manager.Depth(), 1u);
}

TEST_F(GameStatesManagerTest, EmptyStackForwardsNothing) {
  // The updates are called directly, because a loop step would start the scene and push the menu.
  manager.Update();
  manager.FixedUpdate();
  manager.LateUpdate();
  EXPECT_EQ(menu.ticks + menu.fixedTicks + menu.lateTicks, 0);
  EXPECT_EQ(manager.TopState(), nullptr);
}

TEST_F(GameStatesManagerTest, SwitchReplacesTopAndLeavingStateIsTopDuringEnter) {
  manager.PushState(State::Menu);
  journal.clear();
  manager.SwitchState(State::Game);
  EXPECT_EQ(journal, (Journal{"Menu.Exit(Game)", "Game.Enter(Menu)"}));
  // The new state takes the top place after its Enter returns, so code inside Enter still sees the
  // state being left.
  EXPECT_EQ(game.topDuringEnter, &menu);
  EXPECT_EQ(manager.TopState(), &game);
  EXPECT_EQ(manager.Depth(), 1u);

  journal.clear();
  manager.SwitchState(State::Game);  // self-switch exits and re-enters the same state
  EXPECT_EQ(journal, (Journal{"Game.Exit(Game)", "Game.Enter(Game)"}));
  EXPECT_EQ(manager.Depth(), 1u);

  journal.clear();
  manager.StartGame();
  // StartGame with the game on top is a self-switch as well, so the journal holds two pairs of
  // calls.
  manager.ToMenu();
  EXPECT_EQ(journal, (Journal{"Game.Exit(Game)", "Game.Enter(Game)", "Game.Exit(Menu)", "Menu.Enter(Game)"}));
}

TEST_F(GameStatesManagerTest, BadRequestsLogAndChangeNothing) {
  struct Case {
    const char* what;
    void (*request)(GameStatesManager&);
    const char* message;
  };
  const Case cases[] = {
      {"switch to an unregistered value", [](GameStatesManager& m) { m.SwitchState(static_cast<State>(7)); },
       "Can't find the state named 7"},
      {"push an unregistered state", [](GameStatesManager& m) { m.PushState(State::Complete); },
       "Can't find the state named Complete"},
      {"pop the only state", [](GameStatesManager& m) { m.PopState(); },
       "Can't pop states, only one in stack."},
  };
  manager.PushState(State::Menu);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    journal.clear();
    // A fresh capture for each case, so a message from an earlier one can't satisfy the check.
    LogCapture log;
    c.request(manager);
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.message));
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(manager.TopState(), &menu);
    EXPECT_EQ(manager.Depth(), 1u);
  }
}

TEST_F(GameStatesManagerTest, EmptyStackRefusesSwitchAndPop) {
  LogCapture log;
  manager.SwitchState(State::Game);
  manager.PopState();
  // One error for the switch and one for the pop: a switch needs a state to replace and doesn't
  // act as a push.
  EXPECT_EQ(log.Count(LogLevel::Error), 2);
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(manager.Depth(), 0u);
}

TEST_F(GameStatesManagerTest, DestroyedManagerIsNoLongerTheInstance) {
  EXPECT_EQ(GameStatesManager::Instance(), &manager);
  scene.Destroy(node);
  scene.FlushDestroyed();
  EXPECT_EQ(GameStatesManager::Instance(), nullptr);
}

TEST_F(GameStatesManagerTest, DuplicateNameKeepsFirstAndStopsRegistration) {
  std::vector<std::string> order;
  Node& other = scene.CreateNode("Dup");
  auto& dup = other.AddComponent<GameStatesManager>();
  auto& first = other.AddComponent<ProbeState>(State::Menu, &order);
  other.AddComponent<ProbeState>(State::Menu, &order);
  other.AddComponent<ProbeState>(State::Game, &order);
  LogCapture log;
  dup.Initialize();
  // Registration ends at the second menu. The game state behind it has a free name but stays
  // unknown, and the error is logged once.
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
  EXPECT_EQ(dup.FindState(State::Menu), &first);
  EXPECT_EQ(dup.FindState(State::Game), nullptr);
}

#if !defined(__SANITIZE_ADDRESS__)
// Left out under the address sanitizer, which brings its own allocator.
TEST_F(GameStatesManagerTest, FrameForwardingAllocatesNothing) {
  // The first frames run the scene start and let buffers reach their size before counting begins.
  // With the 30 counted frames the menu gets more than 30 ticks, so the zero comes from frames
  // that did forward work.
  loop.Run(3);
  ::Test::AllocationCounter counter;
  loop.Run(30);
  EXPECT_EQ(counter.Count(), 0u);
  EXPECT_GT(menu.ticks, 30);
}
#endif
