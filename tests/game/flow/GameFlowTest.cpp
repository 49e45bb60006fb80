// A whole attempt from menu to result and back, through the real states, panels, loader and
// environment controller, wired the way the composition root wires them: start-up, the run,
// a win (report, save, escape, panel, next level) and a loss (report, same building).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "../run/RunFixture.h"
#include "engine/di/Container.h"
#include "engine/render/ParticleSystem.h"
#include "engine/services/RecordingAnalytics.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/flow/AnalyticsManager.h"
#include "game/flow/CompleteState.h"
#include "game/flow/CompleteStepState.h"
#include "game/flow/GameOverState.h"
#include "game/flow/GameState.h"
#include "game/flow/GameStatesManager.h"
#include "game/flow/LevelsLoader.h"
#include "game/flow/MenuState.h"
#include "game/foundation/DataSaver.h"
#include "game/level/LevelsManager.h"
#include "game/level/LevelsSet.h"
#include "game/level/building/ColorsController.h"
#include "game/level/building/Floor.h"
#include "game/presentation/EffectsManager.h"
#include "game/presentation/panels/CompletePanel.h"
#include "game/presentation/panels/FillBar.h"
#include "game/presentation/panels/GameOverPanel.h"
#include "game/presentation/panels/CompletedLevel.h"
#include "game/presentation/panels/GameOverProgress.h"
#include "game/presentation/panels/GamePanel.h"
#include "game/presentation/panels/MenuPanel.h"
#include "game/presentation/panels/SharedPanel.h"
#include "game/presentation/panels/TransitionFadePanel.h"

using namespace RunTest;
using Controllers::EnvironmentController;
using Engine::Services::RecordingAnalytics;
using Gameplay::Character::CharacterController;
using Level::AdditionType;
using Level::LevelsManager;
using Managers::GameStatesManager;
using States::State;

namespace {

// Counts how often a node is shown.
struct ShowCounter : Engine::Component {
  // The count goes up each time the node turns active, so a hide followed by a show adds one even
  // though the panel looks the same afterwards. That lets a test tell one switch to the menu from
  // two.
  void OnEnable() override { ++shown; }
  int shown = 0;
};

// The scene lives in the base fixture and is there before any member initialiser or the
// constructor body runs. The members below are destroyed before the base is, so nothing here
// outlives the scene it points into.
struct GameFlowTest : RunFixture {
  GameFlowTest() {
    std::filesystem::create_directories(saveDir);
    store = std::make_unique<Engine::KeyValueStore>(saveDir / "save.json");
    Others::DataSaver::SetStore(store.get());
    // The level is saved before LevelsManager is created and before anything is initialised, so
    // start-up comes up on level 4 instead of a default. Level 4 is the one with the helicopter,
    // which the frame-work test needs.
    Others::DataSaver::SaveProperty(LevelsManager::LevelKey, 4);
    Managers::AnalyticsManager::SetService(&analytics);

    // The panels have to exist before the bindings below, which dereference pointers that stay
    // null until BuildUi has filled them.
    BuildUi();
    levels = std::make_unique<LevelsManager>(Levels());
    colors = std::make_unique<Controllers::ColorsController>(
        *database.Load<Controllers::ColorsController::Settings>("settings/building_colors"));
    effectsManager = &scene.CreateNode("EffectsManager").AddComponent<Managers::EffectsManager>();
    effectsManager->SetCompleteEffect(&celebration.AddComponent<Engine::ParticleSystem>());

    Engine::Node& statesNode = scene.CreateNode("GameStates");
    // The manager and its five states share one node, and all of them are in the scene before
    // injection and the initialize pass. A state added later would miss both.
    manager = &statesNode.AddComponent<GameStatesManager>();
    statesNode.AddComponent<States::MenuState>();
    statesNode.AddComponent<States::GameState>();
    statesNode.AddComponent<States::GameOverState>();
    statesNode.AddComponent<States::CompleteState>();
    statesNode.AddComponent<States::CompleteStepState>();

    // The composition root's bindings, then injection and the initialize pass.
    container.BindInstance(*levels);
    // Bound by type with no instance passed, unlike its neighbours, which are objects the fixture
    // already holds.
    container.Bind<Managers::LevelsLoader>();
    container.BindInstance(*colors);
    container.BindInstance(*manager);
    container.BindInstance(environment);
    container.BindInstance(builder);
    container.BindInstance(*obstacles);
    container.BindInstance(*dialogue);
    container.BindInstance(*effectsManager);
    container.BindInstance(*car);
    container.BindInstance(*robber);
    container.BindInstance(*rope);
    container.BindInstance(*camera);
    container.BindInstance(*menuPanel);
    container.BindInstance(*gamePanel);
    container.BindInstance(*completePanel);
    container.BindInstance(*gameOverPanel);
    container.BindInstance(*sharedPanel);
    container.BindInstance(*fade);
    container.BindSettings(*database.Load<Managers::EffectsManager::Settings>("settings/effects"));
    // Injection comes first because the initialize pass already does real work: by the time it
    // returns the saved level's building stands and the level label is set, which needs the bound
    // objects in place.
    container.InjectScene(scene);
    container.InitializeAll<GameStatesManager>();
  }
  // Both managers were given raw pointers to members of this fixture through static setters. The
  // destructor body runs before the members are destroyed, so clearing the pointers here keeps
  // them from dangling into the next test.
  ~GameFlowTest() override {
    Managers::AnalyticsManager::SetService(nullptr);
    Others::DataSaver::SetStore(nullptr);
    std::filesystem::remove_all(saveDir);
  }

  // One set of six brick levels; level n has n + 2 floors, level 4 a helicopter at the top.
  LevelsManager::Settings Levels() {
    LevelsManager::Settings settings;
    auto set = std::make_shared<Level::LevelsSet>();
    for (int n = 1; n <= 6; ++n) {
      // Floors in an addition are counted from one. For n = 4 the level has 6 floors and the
      // addition names floor 6, the top one. The other five levels carry no additions, so nothing
      // else can wake during their runs.
      set->levels.push_back(n == 4 ? MakeLevel(n + 2, {{n + 2, AdditionType::Helicopter, AdditionType::None,
                                                        AdditionType::None}})
                                   : MakeLevel(n + 2));
    }
    settings.sets.push_back(set);
    return settings;
  }

  void BuildUi() {
    Engine::Node& ui = scene.CreateNode("UI");
    // The active flag is set before the caller adds components, so a panel that starts hidden is
    // already hidden when its components arrive.
    auto panel = [&](const char* name, bool active) -> Engine::Node& {
      Engine::Node& node = scene.CreateNode(name, &ui);
      node.SetActive(active);
      return node;
    };
    Engine::Node& menu = panel("Menu", false);
    menuPanel = &menu.AddComponent<Ui::Panels::MenuPanel>();
    menuShows = &menu.AddComponent<ShowCounter>();
    gamePanel = &panel("Game", true).AddComponent<Ui::Panels::GamePanel>();

    Engine::Node& shared = panel("Shared", false);
    sharedPanel = &shared.AddComponent<Ui::Panels::SharedPanel>();
    levelLabel = &scene.CreateNode("Level", &shared).AddComponent<Engine::Text>();
    Engine::Node& barNode = scene.CreateNode("Bar", &shared);
    bar = &barNode.AddComponent<Ui::Components::FillBar>();
    // With the animation off, the fill can be compared after a single frame instead of after a
    // tween of unknown length.
    bar->animate = false;
    bar->SetFill(&barNode.AddComponent<Engine::Image>());
    sharedPanel->SetLevelText(levelLabel);
    sharedPanel->SetFillBar(bar);

    Engine::Node& complete = panel("Complete", false);
    completePanel = &complete.AddComponent<Ui::Panels::CompletePanel>();
    completeLevelLabel = &scene.CreateNode("Level", &complete).AddComponent<Engine::Text>();
    // Just the level label is wired; the other two stay null because no test here reads them.
    completePanel->SetLabels(completeLevelLabel, nullptr, nullptr);
    complete.AddComponent<Ui::Components::CompletedLevel>();
    Engine::Node& over = panel("GameOver", false);
    gameOverPanel = &over.AddComponent<Ui::Panels::GameOverPanel>();
    progressLabel = &scene.CreateNode("Progress", &over).AddComponent<Engine::Text>();
    gameOverPanel->SetLabels(nullptr, progressLabel, nullptr, nullptr);
    over.AddComponent<Ui::Components::GameOverProgress>();

    // The three assets form a chain: the panel names the controller and the controller names the
    // clip, each by path. All are registered before Load resolves them. The clip does not loop, so
    // the fade comes to an end that FadeOut can wait for.
    database.SetJson("test/fade_clip", nlohmann::json::parse(R"({ "length": 1.0, "loop": false })"));
    database.SetJson(
        "test/fade",
        nlohmann::json::parse(
            R"({ "entry": "Fade", "states": [ { "name": "Fade", "clip": "test/fade_clip" } ] })"));
    database.SetJson("test/fade_panel",
                     nlohmann::json::parse(R"({ "name": "Fade", "active": false, "components": [
        { "type": "Animator", "controller": "test/fade" },
        { "type": "TransitionFadePanel", "animator": "@:Animator" } ] })"));
    fade = Load("test/fade_panel", &ui).Get<Ui::Panels::TransitionFadePanel>();
  }

  // Call this only after a frame has run. TopState is null until then, as the start-up test
  // checks, and it is dereferenced here without a test.
  State Top() const { return manager->TopState()->Name(); }
  // Reads the store and not LevelsManager, so a test can tell a level that was saved from one that
  // only changed in memory. The fallback of 0 matches no level used here.
  int SavedLevel() const { return Others::DataSaver::GetIntProperty(LevelsManager::LevelKey, 0); }
  bool Shown(const Ui::Panels::APanel* panel) const { return panel->GetNode().ActiveSelf(); }
  // The fade runs to its end (its mid-point is where the states switch).
  void FadeOut() {
    // The wait runs frames until the fade panel switches its own node off, so the rest of the
    // scene moves on during the fade as well.
    fade->Show();
    Until([&] { return !fade->GetNode().ActiveSelf(); });
  }
  void ToGame() {
    // The frame after StartGame belongs to the helper: callers read the top state, and what the
    // run's first frame did, straight afterwards.
    manager->StartGame();
    loop.Step(kFrame);
  }

  // The process id and the test name keep tests that run side by side in separate processes from
  // sharing a save file.
  std::filesystem::path saveDir = std::filesystem::temp_directory_path() /
                                  ("rappel-flow-" + std::to_string(::getpid()) + "-" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::unique_ptr<Engine::KeyValueStore> store;
  RecordingAnalytics analytics;
  Engine::Di::Container container;
  std::unique_ptr<LevelsManager> levels;
  std::unique_ptr<Controllers::ColorsController> colors;
  Managers::EffectsManager* effectsManager = nullptr;
  Engine::Node& celebration = scene.CreateNode("Confetti");
  GameStatesManager* manager = nullptr;
  Ui::Panels::MenuPanel* menuPanel = nullptr;
  ShowCounter* menuShows = nullptr;
  Ui::Panels::GamePanel* gamePanel = nullptr;
  Ui::Panels::SharedPanel* sharedPanel = nullptr;
  Engine::Text* levelLabel = nullptr;
  Ui::Components::FillBar* bar = nullptr;
  Ui::Panels::CompletePanel* completePanel = nullptr;
  Engine::Text* completeLevelLabel = nullptr;
  Ui::Panels::GameOverPanel* gameOverPanel = nullptr;
  Engine::Text* progressLabel = nullptr;
  Ui::Panels::TransitionFadePanel* fade = nullptr;
};

TEST_F(GameFlowTest, StartUpBuildsTheSavedLevelAndTheFirstFrameShowsTheMenu) {
  // Inside the initialize pass, before any frame.
  EXPECT_EQ(levelLabel->text, "LEVEL 4");
  EXPECT_EQ(builder.Floors().size(), 6u);
  EXPECT_EQ(Engine::Time::targetFrameRate, States::MenuState::kTargetFrameRate);
  EXPECT_EQ(manager->TopState(), nullptr);

  // The bar is touched first because a bar nobody had used could read 0 without the menu having
  // reset it.
  bar->UpdateFill(0.0f, 0.4f);
  loop.Step(kFrame);
  EXPECT_EQ(Top(), State::Menu);
  EXPECT_TRUE(Shown(menuPanel));
  EXPECT_TRUE(Shown(sharedPanel));
  EXPECT_FLOAT_EQ(bar->FillAmount(), 0.0f);
  EXPECT_NEAR(glm::distance(robber->Position(), builder.HeightBounds().max), 0.0f, 1e-4f);
  EXPECT_NE(manager->FindState(State::CompleteStep), nullptr);
}

TEST_F(GameFlowTest, FrameWorkReachesTheRunOnlyWhileTheGameStateIsOnTop) {
  loop.Step(kFrame);
  // The number falls once a helicopter wakes. It must be 0 or more here, or there would be none
  // left to wake and the comparisons below would prove nothing.
  const int sleeping = obstacles->NextHelicopter();
  ASSERT_GE(sleeping, 0);  // the top floor's helicopter, within reach of the roof
  // A whole second under the menu leaves the helicopter asleep, while the single frame inside
  // ToGame is enough to wake it. Distance is therefore not what held it back.
  Seconds(1.0);
  EXPECT_EQ(obstacles->NextHelicopter(), sleeping);  // the menu wakes nothing

  ToGame();
  EXPECT_EQ(Top(), State::Game);
  EXPECT_FALSE(Shown(menuPanel));
  EXPECT_TRUE(Shown(sharedPanel));  // the HUD stays on into the run
  EXPECT_LT(obstacles->NextHelicopter(), sleeping);
}

TEST_F(GameFlowTest, AWinIsReportedAndSavedAtOnceThePanelWaitsForTheCarAndTheFadeBuildsTheNextLevel) {
  loop.Step(kFrame);
  ToGame();
  CharacterController::OnWin.Raise();
  EXPECT_EQ(Top(), State::Complete);
  // The report carries level 4, the level won, although LevelsManager already stands at 5 when the
  // event returns.
  EXPECT_EQ(analytics.Reports(),
            (std::vector<RecordingAnalytics::Report>{{RecordingAnalytics::Kind::Completed, 4, 0}}));
  EXPECT_EQ(levels->Level(), 5);
  EXPECT_EQ(SavedLevel(), 5);  // before the car has left
  EXPECT_FALSE(Shown(sharedPanel));
  EXPECT_FALSE(Shown(completePanel));

  // A loss after the win decides nothing.
  CharacterController::OnLose.Raise();
  EXPECT_EQ(Top(), State::Complete);
  EXPECT_EQ(analytics.Reports().size(), 1u);

  // The escape plays; the panel shows when the car reports it has left, not before.
  bool panelBeforeLeft = false;
  // The flag is updated at each poll, so a panel that showed early is remembered even if the car
  // leaves later. When both happen in the same frame, left is already true at the poll and the
  // panel does not count as early.
  bool left = false;
  const Engine::EventToken token = Gameplay::Car::OnLeft.Subscribe([&left] { left = true; });
  const double took = Until([&] {
    panelBeforeLeft = panelBeforeLeft || (Shown(completePanel) && !left);
    return Shown(completePanel);
  });
  // The handler captures a local by reference and the event is static, so it must be removed
  // before the test ends. OnLeft is also raised again further down.
  Gameplay::Car::OnLeft.Unsubscribe(token);
  EXPECT_TRUE(left);
  EXPECT_FALSE(panelBeforeLeft);
  EXPECT_GT(took, EnvironmentController::kFinishMoveDuration);
  EXPECT_EQ(completeLevelLabel->text, "LEVEL 4") << "the level won, not the one it advanced to";

  // Shown on purpose, so that the later check on the confetti node proves that the return to the
  // menu hides it.
  effectsManager->ShowCompleteEffect();
  FadeOut();
  EXPECT_EQ(Top(), State::Menu);
  EXPECT_EQ(levelLabel->text, "LEVEL 5");
  // Level 5 has 5 + 2 = 7 floors against 6 before, which shows that a new building was built.
  EXPECT_EQ(builder.Floors().size(), 7u);
  EXPECT_FALSE(Shown(completePanel));
  EXPECT_FALSE(celebration.ActiveSelf());
  EXPECT_TRUE(Shown(menuPanel));
  EXPECT_TRUE(Shown(sharedPanel));
  EXPECT_NE(robber->GetNode().Parent(), &car->GetNode());  // back on the roof, not in the car

  // Back in the menu, a further fade switches nothing and the car no longer shows the panel.
  const int shows = menuShows->shown;
  FadeOut();
  Gameplay::Car::OnLeft.Raise();
  EXPECT_EQ(menuShows->shown, shows);
  EXPECT_FALSE(Shown(completePanel));
}

TEST_F(GameFlowTest, ALossIsReportedAndTheFadeResetsTheSameBuilding) {
  loop.Step(kFrame);
  // The address is kept so that the check after the fade can tell a building that was reset from
  // one built anew.
  Engine::Node* firstFloor = &builder.Floors()[0]->GetNode();
  ToGame();
  // A step other than 0 is needed for the later check to show that the fade resets it.
  levels->SetStep(2);
  // The second argument, 0.25, is what the loss panel later shows as 25%.
  CharacterController::OnMoveDown.Raise(10.0f, 0.25f);
  // Floors()[2] is the third floor, so the loss is recorded on floor 3, counted from one. The
  // robber must be there before the break and the loss are raised.
  robber->GetNode().SetPosition(builder.Floors()[2]->GetNode().Position() + glm::vec3(0, 1.5f, 0));
  Gameplay::Character::MoveState::OnBreak.Raise();
  CharacterController::OnLose.Raise();
  EXPECT_EQ(Top(), State::GameOver);
  EXPECT_EQ(analytics.Reports(),
            (std::vector<RecordingAnalytics::Report>{{RecordingAnalytics::Kind::Failed, 4, 0}}));
  EXPECT_TRUE(Shown(gameOverPanel));  // at once
  EXPECT_EQ(progressLabel->text, "COMPLETED: 25%");
  EXPECT_EQ(environment.Lose()->Floor, 3);

  CharacterController::OnWin.Raise();  // a win after the loss decides nothing
  EXPECT_EQ(Top(), State::GameOver);

  FadeOut();
  EXPECT_EQ(Top(), State::Menu);
  EXPECT_FALSE(Shown(gameOverPanel));
  EXPECT_EQ(levels->Level(), 4);
  // Level 4 is still saved, so the win raised after the loss neither advanced nor stored anything.
  EXPECT_EQ(SavedLevel(), 4);
  EXPECT_EQ(levels->Step(), 0);
  EXPECT_EQ(&builder.Floors()[0]->GetNode(), firstFloor);  // not rebuilt
  EXPECT_EQ(levelLabel->text, "LEVEL 4");
  EXPECT_NEAR(glm::distance(robber->Position(), builder.HeightBounds().max), 0.0f, 1e-4f);
}

TEST_F(GameFlowTest, AfterAWinALostNextLevelFadesToTheMenuExactlyOnce) {
  loop.Step(kFrame);
  ToGame();
  CharacterController::OnWin.Raise();
  // The fade alone leads back to the menu; the test does not wait for the car or the win panel
  // first.
  FadeOut();
  ASSERT_EQ(Top(), State::Menu);

  ToGame();
  CharacterController::OnLose.Raise();
  ASSERT_EQ(Top(), State::GameOver);
  // By now a win and a loss have both been through their states, and each of them answers a fade
  // by going to the menu. A win state still listening would switch again here, and the count would
  // rise by two.
  const int shows = menuShows->shown;
  FadeOut();
  EXPECT_EQ(Top(), State::Menu);
  EXPECT_EQ(menuShows->shown, shows + 1);  // a second switch would hide and show it again
  EXPECT_EQ(analytics.Reports(),
            (std::vector<RecordingAnalytics::Report>{{RecordingAnalytics::Kind::Completed, 4, 0},
                                                     {RecordingAnalytics::Kind::Failed, 5, 0}}));
}

TEST_F(GameFlowTest, OutcomesWhileTheMenuIsOnTopSwitchNothing) {
  loop.Step(kFrame);
  CharacterController::OnWin.Raise();
  CharacterController::OnLose.Raise();
  EXPECT_EQ(Top(), State::Menu);
  EXPECT_TRUE(analytics.Reports().empty());
}

TEST_F(GameFlowTest, WithoutAnAnalyticsServiceReportsAreDropped) {
  // The recorder itself stays alive but is detached, so its empty list shows that nothing reached
  // it, while the loss must still change the state.
  Managers::AnalyticsManager::SetService(nullptr);
  loop.Step(kFrame);
  ToGame();
  CharacterController::OnLose.Raise();
  EXPECT_EQ(Top(), State::GameOver);
  EXPECT_TRUE(analytics.Reports().empty());
}

}  // namespace
