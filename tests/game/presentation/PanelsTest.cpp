// The HUD and the result panels: their texts, the progress bar's fill and smoothing, the
// fade's two halves, and the small buttons and helpers the authored UI puts on them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/animation/AnimationAssets.h"
#include "engine/animation/Animator.h"
#include "engine/animation/BehaviourRegistry.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/AssetError.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/di/Container.h"
#include "engine/loop/FrameLoop.h"
#include "engine/render/RenderAssets.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiComponents.h"
#include "game/GameComponents.h"
#include "game/character/controller/CharacterController.h"
#include "game/flow/GameStatesManager.h"
#include "game/character/states/MoveState.h"
#include "game/level/LevelsManager.h"
#include "game/presentation/panels/CompletePanel.h"
#include "game/presentation/panels/FadeButton.h"
#include "game/presentation/panels/FillBar.h"
#include "game/presentation/panels/GameOverPanel.h"
#include "game/presentation/panels/CompletedLevel.h"
#include "game/presentation/panels/GameOverProgress.h"
#include "game/presentation/panels/SharedPanel.h"
#include "game/presentation/panels/StartGameButton.h"
#include "game/presentation/panels/TransitionFadePanel.h"
#include "support/AllocationCounter.h"

using Gameplay::Character::CharacterController;
using Gameplay::Character::MoveState;
using Ui::Components::FillBar;
using Ui::Panels::TransitionFadePanel;

namespace {

// A sixteenth of a second is a power of two, so a float holds it exactly and sums of frames carry
// no rounding error. That lets a test compare the time taken with 5 * kFrame by EXPECT_DOUBLE_EQ.
constexpr float kFrame = 1.0f / 16.0f;

// Holds a scene with its own registries, so that a test can build panels by hand or from JSON set
// in the constructor. The descent reports go through a static event, which makes it state shared
// between tests.
struct PanelsTest : testing::Test {
  // The component types are registered before a test loads a prefab, because the JSON names its
  // components by type.
  PanelsTest() {
    Engine::RegisterUiComponents(registry);
    Engine::RegisterRenderAssets(database, registry);
    Engine::RegisterAnimationAssets(database, registry, behaviours);
    Game::RegisterGameComponents(registry);
    // A fade whose only state lasts one second.
    database.SetJson("test/fade_clip", nlohmann::json::parse(R"({ "length": 1.0, "loop": false })"));
    // The controller refers to the clip by the key set just above, and the panel below refers to
    // this controller in the same way.
    database.SetJson(
        "test/fade",
        nlohmann::json::parse(
            R"({ "entry": "Fade", "states": [ { "name": "Fade", "clip": "test/fade_clip" } ] })"));
    // The panel is authored inactive, so a test that finds it active knows that Show did it.
    database.SetJson("test/fade_panel",
                     nlohmann::json::parse(R"({ "name": "Fade", "active": false, "components": [
        { "type": "Animator", "controller": "test/fade" },
        { "type": "TransitionFadePanel", "animator": "@:Animator" } ] })"));
  }
  // OnMoveDown is static and outlives the fixture. This body runs before the members are
  // destroyed, so the handlers are dropped while the components behind them still exist, and the
  // next test starts with no listeners.
  ~PanelsTest() override { CharacterController::OnMoveDown.Clear(); }

  // Gives each label a node of its own in the scene, which keeps the text alive while a panel
  // points to it.
  Engine::Text& Label(const char* name) { return scene.CreateNode(name).AddComponent<Engine::Text>(); }
  // A bar on an active node with its fill image.
  FillBar& Bar(bool animate, float speed) {
    Engine::Node& node = scene.CreateNode("Bar");
    // The node is off while the bar is set up, so the bar first becomes active with its mode,
    // speed and fill image in place.
    node.SetActive(false);
    FillBar& bar = node.AddComponent<FillBar>();
    bar.animate = animate;
    bar.fillSpeed = speed;
    bar.SetFill(&node.AddComponent<Engine::Image>());
    node.SetActive(true);
    return bar;
  }
  // Each call instantiates another panel from the JSON set in the constructor, so a test keeps the
  // reference it got rather than calling this again.
  TransitionFadePanel& Fade() {
    return *database.Load<Engine::Assets::Prefab>("test/fade_panel")
                ->Instantiate(scene, registry)
                .Get<TransitionFadePanel>();
  }
  // Frames until `condition` holds; the game time it took.
  double Until(const std::function<bool()>& condition, double limit = 10.0) {
    // The condition is tested before each step, so one that already holds takes 0 s and no frame.
    // One that never holds ends the loop after `limit` seconds of game time, and the caller's next
    // expectation has to catch that.
    const double start = Engine::Time::Now();
    while (!condition() && Engine::Time::Now() - start < limit) loop.Step(kFrame);
    return Engine::Time::Now() - start;
  }
  void Frames(int count) { loop.Run(count, kFrame); }

  Engine::BehaviourRegistry behaviours;
  Engine::Assets::ComponentRegistry registry;
  // The database is given the address of the registry, so the registry is declared first and
  // destroyed after it. The same goes for the scene and the loop below.
  Engine::Assets::AssetDatabase database{RAPPEL_SOURCE_DIR "/assets", &registry};
  Engine::Scene scene;
  Engine::FrameLoop loop{scene};
};

TEST_F(PanelsTest, PanelsWriteTheirTextsAndLeaveMissingLabelsAlone) {
  Ui::Panels::SharedPanel& shared = scene.CreateNode("Shared").AddComponent<Ui::Panels::SharedPanel>();
  shared.SetLevelText(&Label("Level"));
  shared.UpdateLevel(12);
  EXPECT_EQ(shared.LevelText()->text, "LEVEL 12");

  Engine::Node& completeNode = scene.CreateNode("Complete");
  auto& complete = completeNode.AddComponent<Ui::Panels::CompletePanel>();
  // Null is a valid label too: the end of this test passes it for labels that are not authored.
  Engine::Text &cLevel = Label("CL"), &cScore = Label("CS"), &cBest = Label("CB");
  complete.SetLabels(&cLevel, &cScore, &cBest);
  complete.UpdateContent(7, 40, 40);
  EXPECT_EQ(cLevel.text, "LEVEL 7");
  EXPECT_EQ(cScore.text, "40");
  EXPECT_EQ(cBest.text, "BEST: 40");
  // Negative numbers go into the text as they are, with no clamping to zero.
  complete.UpdateContent(-3, -1, 0);
  EXPECT_EQ(cLevel.text, "LEVEL -3");
  EXPECT_EQ(cScore.text, "-1");

  Engine::Node& overNode = scene.CreateNode("GameOver");
  // Switched off first, so that the check for an active node below can only pass through
  // UpdateContent.
  overNode.SetActive(false);
  auto& over = overNode.AddComponent<Ui::Panels::GameOverPanel>();
  Engine::Text &oLevel = Label("OL"), &oProgress = Label("OP"), &oScore = Label("OS"), &oBest = Label("OB");
  over.SetLabels(&oLevel, &oProgress, &oScore, &oBest);
  over.Initialize();
  // The arguments are level, score, best and the completed fraction: 0.579 is 57.9 percent,
  // written as 57.
  over.UpdateContent(3, 10, 25, 0.579f);
  EXPECT_EQ(oLevel.text, "LEVEL 3");
  EXPECT_EQ(oProgress.text, "COMPLETED: 57%");  // truncated, not rounded
  EXPECT_EQ(oScore.text, "10");
  // This panel writes the bare number, where the complete panel puts "BEST: " before it.
  EXPECT_EQ(oBest.text, "25");
  EXPECT_TRUE(overNode.ActiveSelf());  // UpdateContent shows the panel

  // Only the level label authored: the others stay untouched and nothing breaks.
  oProgress.text = "kept";
  over.SetLabels(&oLevel, nullptr, nullptr, nullptr);
  over.UpdateContent(9, 1, 2, 1.0f);
  EXPECT_EQ(oLevel.text, "LEVEL 9");
  EXPECT_EQ(oProgress.text, "kept");
  // With the labels taken away, an update must not reach the old ones: the level text keeps "LEVEL
  // -3" from the update before.
  complete.SetLabels(nullptr, nullptr, nullptr);
  complete.UpdateContent(1, 2, 3);
  EXPECT_EQ(cLevel.text, "LEVEL -3");
}

TEST_F(PanelsTest, BarWithoutAnimationJumpsToEachReport) {
  // No frame runs in this test, so the fill has to change inside the raise itself, and the speed
  // of 2 plays no part.
  FillBar& bar = Bar(false, 2.0f);
  EXPECT_FLOAT_EQ(bar.FillAmount(), 0.0f);  // reset when created
  CharacterController::OnMoveDown.Raise(10.0f, 0.3f);
  EXPECT_FLOAT_EQ(bar.FillAmount(), 0.3f);
  // A lower report moves the bar back down; it does not hold on to the highest value.
  CharacterController::OnMoveDown.Raise(5.0f, 0.1f);
  EXPECT_FLOAT_EQ(bar.FillAmount(), 0.1f);
}

TEST_F(PanelsTest, AnimatedBarMovesAtItsSpeedAndFollowsANewTargetInTheSameSmoothing) {
  FillBar& bar = Bar(true, 0.5f);
  loop.Step(kFrame);
  CharacterController::OnMoveDown.Raise(10.0f, 0.3f);
  // The smoothing begins within the raise, before another frame has run.
  EXPECT_TRUE(bar.IsSmoothing());
  // 0.5 per second is 1/32 a frame, the first step taken with the report: 0.3 needs 10 steps,
  // 0.6 s of frames.
  Frames(4);
  // One step with the report and four frames make 5 steps of 1/32, which is 0.15625.
  EXPECT_FLOAT_EQ(bar.FillAmount(), 5.0f / 32.0f);
  // Five more steps would give 10/32 = 0.3125, so the last one is cut short at 0.3.
  const double took = Until([&] { return bar.FillAmount() >= 0.3f; });
  EXPECT_DOUBLE_EQ(took, 5 * kFrame);
  EXPECT_FLOAT_EQ(bar.FillAmount(), 0.3f);  // never past the target
  // The bar gets one more frame after reaching its target before the smoothing has to be over.
  Frames(1);
  EXPECT_FALSE(bar.IsSmoothing());

  // From 0.3, the step with the report and three frames bring the bar to 0.3 + 4/32 = 0.425. The
  // new target of 0.4 then lies below it, so the same smoothing has to turn round and come down.
  CharacterController::OnMoveDown.Raise(10.0f, 0.5f);
  Frames(3);
  CharacterController::OnMoveDown.Raise(10.0f, 0.4f);  // retargets the smoothing under way
  EXPECT_TRUE(bar.IsSmoothing());
  Until([&] { return !bar.IsSmoothing(); });
  EXPECT_FLOAT_EQ(bar.FillAmount(), 0.4f);
}

TEST_F(PanelsTest, HiddenBarKeepsTheTargetButDoesNotMoveAndResetStopsSmoothing) {
  FillBar& bar = Bar(true, 0.5f);
  bar.Hide();
  // The bar still listens while hidden: it records the target but starts no smoothing.
  CharacterController::OnMoveDown.Raise(10.0f, 0.3f);
  Frames(4);
  EXPECT_FLOAT_EQ(bar.TargetFillValue(), 0.3f);
  EXPECT_FLOAT_EQ(bar.FillAmount(), 0.0f);
  EXPECT_FALSE(bar.IsSmoothing());

  bar.Show();
  // Reported again after Show, so the movement checked next follows from a report heard while the
  // bar is visible.
  CharacterController::OnMoveDown.Raise(10.0f, 0.3f);
  Frames(3);
  // Makes sure the bar has really moved; otherwise the reset to zero below would prove nothing.
  ASSERT_GT(bar.FillAmount(), 0.0f);
  bar.Reset();
  EXPECT_FLOAT_EQ(bar.FillAmount(), 0.0f);
  EXPECT_FALSE(bar.IsSmoothing());
  // A smoothing left running by Reset would lift the fill again during these frames.
  Frames(3);
  EXPECT_FLOAT_EQ(bar.FillAmount(), 0.0f);
  CharacterController::OnMoveDown.Raise(10.0f, 0.2f);  // a new smoothing starts
  EXPECT_TRUE(bar.IsSmoothing());

  // Hidden mid-smoothing, it starts again once shown: the smoothing does not stay stuck.
  bar.Hide();
  bar.Show();
  CharacterController::OnMoveDown.Raise(10.0f, 0.25f);
  EXPECT_TRUE(bar.IsSmoothing());
}

TEST_F(PanelsTest, BarRefusesASpeedOutsideItsRange) {
  // One speed lies below the accepted range and one above it.
  for (const char* speed : {"-0.1", "5.5"}) {
    SCOPED_TRACE(speed);
    // The speed is spliced in as text and becomes a JSON number, so the load fails on its value
    // and not on its type.
    database.SetJson("test/bar", nlohmann::json::parse(std::string(R"({ "name": "Bar", "components": [
        { "type": "Image" }, { "type": "FillBar", "fillSpeed": )") +
                                                       speed + R"(, "fill": "@:Image" } ] })"));
    try {
      database.Load<Engine::Assets::Prefab>("test/bar");
      // A load that does not throw is reported here, and the loop still goes on to the other
      // speed.
      ADD_FAILURE() << "loaded";
    } catch (const Engine::Assets::AssetError& error) {
      // The message has to name the field, so that an unrelated load error does not pass for this
      // one.
      EXPECT_NE(std::string(error.what()).find("fillSpeed"), std::string::npos) << error.what();
    }
  }
}

TEST_F(PanelsTest, FadeSignalsItsMidPointAndSwitchesItselfOff) {
  TransitionFadePanel& fade = Fade();
  std::vector<double> fades;
  // Notes the game time of each signal, which gives both their number and their moment.
  fade.OnFade.Subscribe([&fades] { fades.push_back(Engine::Time::Now()); });
  const double start = Engine::Time::Now();
  fade.Show();
  EXPECT_TRUE(fade.GetNode().ActiveSelf());
  const double off = Until([&] { return !fade.GetNode().ActiveSelf(); });
  // An assertion rather than an expectation, because the next line reads the first element.
  ASSERT_EQ(fades.size(), 1u);
  // The clip lasts 1 s, so its middle is at 0.5 s. Signals fall on frame boundaries, hence the
  // tolerance of one frame.
  EXPECT_NEAR(fades[0] - start, 0.5, kFrame + 1e-6);
  EXPECT_NEAR(off, 1.0, kFrame + 1e-6);
  // The subscriber stays for the next fade.
  fade.Show();
  Until([&] { return !fade.GetNode().ActiveSelf(); });
  EXPECT_EQ(fades.size(), 2u);
}

TEST_F(PanelsTest, FadeButtonStartsOneFadeUntilItIsShownAgain) {
  TransitionFadePanel& fade = Fade();
  int fades = 0;
  fade.OnFade.Subscribe([&fades] { ++fades; });
  Engine::Node& node = scene.CreateNode("Continue");
  Engine::Button& button = node.AddComponent<Engine::Button>();
  auto& fadeButton = node.AddComponent<Ui::Components::FadeButton>();
  fadeButton.SetFadePanel(&fade);
  // A frame runs before the first click, so the components on the new nodes have started.
  loop.Step(kFrame);

  button.onClick.Raise();
  button.onClick.Raise();  // a double tap
  Until([&] { return !fade.GetNode().ActiveSelf(); });
  EXPECT_EQ(fades, 1);
  // The first fade is over, yet the button still ignores the click, because it has not been shown
  // again.
  button.onClick.Raise();
  // Twenty frames are 1.25 s, longer than a whole fade, so a fade started by mistake would have
  // signalled by now.
  Frames(20);
  EXPECT_EQ(fades, 1);

  node.SetActive(false);  // the panel hides and shows again for the next result
  node.SetActive(true);
  button.onClick.Raise();
  Until([&] { return !fade.GetNode().ActiveSelf(); });
  EXPECT_EQ(fades, 2);
}

// A state that does nothing but count how often it is entered, under whatever name the test gives
// it. That is enough to see which state the manager puts on top.
struct Probe : States::AState {
  // In `name(name)` the outer name is the member and the inner one the parameter that hides it.
  explicit Probe(States::State name) : name(name) {}
  void Enter(AState*) override { ++enters; }
  void Exit(AState*) override {}
  void Tick() override {}
  void FixedTick() override {}
  States::State Name() const override { return name; }
  States::State name;
  int enters = 0;
};

TEST_F(PanelsTest, StartButtonStartsTheRunOnlyFromTheMenu) {
  Engine::Node& states = scene.CreateNode("States");
  auto& manager = states.AddComponent<Managers::GameStatesManager>();
  states.AddComponent<Probe>(States::State::Menu);
  auto& game = states.AddComponent<Probe>(States::State::Game);
  // Called once both states are on the manager's node.
  manager.Initialize();
  Engine::Node& node = scene.CreateNode("HoldToPlay");
  Engine::Button& button = node.AddComponent<Engine::Button>();
  // The button is not handed the manager here; it has to reach it by itself.
  node.AddComponent<Ui::Components::StartGameButton>();
  loop.Step(kFrame);  // the manager's Start pushes the menu
  ASSERT_EQ(manager.TopState()->Name(), States::State::Menu);

  // The run starts on the press, not on a completed click, so onDown is raised and not onClick.
  button.onDown.Raise();
  EXPECT_EQ(manager.TopState()->Name(), States::State::Game);
  EXPECT_EQ(game.enters, 1);
  button.onDown.Raise();  // a second press during the run does not restart it
  EXPECT_EQ(game.enters, 1);
}

TEST_F(PanelsTest, GameOverProgressFillsThePanelWithTheLevelAndTheLastDescentReport) {
  Level::LevelsManager levels;
  levels.SetLevel(4);
  Engine::Di::Container container;
  container.BindInstance(levels);
  // Set before the helper is added, so the helper can get its LevelsManager by injection. The
  // headline test below does without one.
  scene.SetInjector(&container);

  Engine::Node& node = scene.CreateNode("GameOver");
  node.SetActive(false);
  auto& panel = node.AddComponent<Ui::Panels::GameOverPanel>();
  Engine::Text &level = Label("Level"), &progress = Label("Progress");
  panel.SetLabels(&level, &progress, nullptr, nullptr);
  auto& helper = node.AddComponent<Ui::Components::GameOverProgress>();
  panel.Initialize();

  // Heard while the panel is still hidden (the helper has not even woken).
  CharacterController::OnMoveDown.Raise(30.0f, 0.2f);
  // The later report replaces the earlier one: 0.579 counts, not 0.2.
  CharacterController::OnMoveDown.Raise(20.0f, 0.579f);
  EXPECT_FLOAT_EQ(helper.Progression(), 0.579f);
  // Nobody calls UpdateContent here: showing the panel is what makes the helper fill it.
  panel.Show();
  EXPECT_EQ(level.text, "LEVEL 4");
  EXPECT_EQ(progress.text, "COMPLETED: 57%");
  // The container and the levels are locals and go before the fixture's scene does, so the scene
  // must let go of the pointer here.
  scene.SetInjector(nullptr);
}

TEST_F(PanelsTest, GameOverHeadlineSaysWhatEndedTheRun) {
  Engine::Node& node = scene.CreateNode("GameOver");
  node.SetActive(false);
  auto& panel = node.AddComponent<Ui::Panels::GameOverPanel>();
  Engine::Text& headline = Label("Headline");
  headline.text = "GAME OVER";  // as authored
  auto& helper = node.AddComponent<Ui::Components::GameOverProgress>();
  helper.SetHeadline(&headline);
  panel.Initialize();

  // The lambdas capture nothing, so they convert to plain function pointers.
  struct Case {
    const char* what;
    void (*lose)();
    const char* expected;
  };
  // The order matters. The third case follows a catch and a crash, so it also shows that an
  // earlier run's cause is forgotten and the authored text comes back. In the fourth the later
  // event wins.
  const Case cases[] = {
      {"an officer's catch", [] { MoveState::OnCaught.Raise(nullptr); }, "BUSTED!"},
      {"a crash", [] { MoveState::OnBreak.Raise(); }, "WIPEOUT!"},
      {"a loss heard as neither", [] {}, "GAME OVER"},
      {"a crash after a catch, in one run", [] {
         MoveState::OnCaught.Raise(nullptr);
         MoveState::OnBreak.Raise();
       }, "WIPEOUT!"},
  };
  for (const Case& c : cases) {
    c.lose();
    panel.Show();
    EXPECT_EQ(headline.text, c.expected) << c.what;
    // Ends the round, so the next case starts as a new run on the same panel.
    panel.Hide();
  }
}

TEST_F(PanelsTest, CompletedLevelShowsTheLevelOfTheLatestWinNotTheOneAfterIt) {
  Level::LevelsManager levels;
  levels.SetLevel(7);
  Engine::Node& node = scene.CreateNode("Complete");
  node.SetActive(false);
  auto& panel = node.AddComponent<Ui::Panels::CompletePanel>();
  Engine::Text& level = Label("Level");
  level.text = "LEVEL 1";  // as authored
  panel.SetLabels(&level, nullptr, nullptr);
  auto& helper = node.AddComponent<Ui::Components::CompletedLevel>();
  // Set by hand here, as this test gives the scene no injector.
  helper.SetLevelsManager(&levels);
  panel.Initialize();

  // Shown before any win (a tool): the authored label stays.
  panel.Show();
  EXPECT_EQ(level.text, "LEVEL 1");
  panel.Hide();

  CharacterController::OnWin.Raise();  // heard while the panel is hidden
  levels.SetLevel(8);                  // the complete state moves on before the panel shows
  CharacterController::OnWin.Raise();  // announced again during the escape: not a new win
  panel.Show();
  // The level was taken at the first win. The second one came when the manager already said 8 and
  // changed nothing.
  EXPECT_EQ(helper.Level(), 7);
  EXPECT_EQ(level.text, "LEVEL 7");
  panel.Hide();

  // The next run's win.
  CharacterController::OnWin.Raise();
  // The win just before was heard at level 8. Moving on to 9 must not change what the panel shows.
  levels.SetLevel(9);
  panel.Show();
  EXPECT_EQ(level.text, "LEVEL 8");
}

// The descent reports arrive every frame of a run: the bar (smoothing starting and ending
// again and again) and the game-over helper take them without touching the heap.
TEST_F(PanelsTest, DescentReportsAllocateNothing) {
  // At 2 per second the bar can move 0.125 a frame, far more than the 0.004 between reports, so it
  // catches up at once.
  FillBar& bar = Bar(true, 2.0f);
  Engine::Node& over = scene.CreateNode("GameOver");
  over.SetActive(false);
  over.AddComponent<Ui::Panels::GameOverPanel>();
  auto& helper = over.AddComponent<Ui::Components::GameOverProgress>();
  Level::LevelsManager levels;
  helper.SetLevelsManager(&levels);
  // A first report and a few frames run before the counter exists, so memory taken once at the
  // start is not counted.
  CharacterController::OnMoveDown.Raise(10.0f, 0.0f);
  Frames(4);

  ::Test::AllocationCounter counter;
  float percent = 0.0f;
  // 120 frames with a report on every third make 40 reports, and the fill ends near 0.16.
  for (int frame = 0; frame < 120; ++frame) {
    // Every third frame a step: the bar catches up in between and its smoothing ends.
    if (frame % 3 == 0) {
      percent += 0.004f;
      CharacterController::OnMoveDown.Raise(10.0f - percent, percent);
    }
    loop.Step(kFrame);
  }
  // Read before the other checks, so nothing they might allocate is counted.
  EXPECT_EQ(counter.Count(), 0u);
  EXPECT_FLOAT_EQ(bar.FillAmount(), percent);
  EXPECT_FLOAT_EQ(helper.Progression(), percent);
}

}  // namespace
