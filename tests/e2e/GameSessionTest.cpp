// The whole game, headless, played as a player plays it: press the "HOLD TO PLAY" area, keep
// holding (or drag to steer), and tap the result panels' buttons. Each test checks what the
// player sees (state on top, panels, labels, effects) and what is stored (the saved level,
// the analytics reports).
#include "GameFixture.h"

#include "engine/assets/Prefab.h"
#include "engine/di/Container.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"
#include "game/character/input/InputHandler.h"
#include "game/level/building/BuildingBuilder.h"
#include "game/level/building/Floor.h"
#include "game/obstacles/loot/Bonus.h"
#include "game/presentation/EffectsManager.h"
#include "game/presentation/LootEffect.h"
#include "game/presentation/camera/CameraController.h"
#include "game/presentation/camera/CameraPerspectiveFitter.h"
#include "game/presentation/settings/SettingsUi.h"
#include "game/run/EnvironmentController.h"

using namespace E2e;
using States::State;

namespace {

// Drawable pixels of the result panels' buttons at 540 x 960 (the scene's layout).
constexpr glm::vec2 kContinueButton{270.0f, 438.0f};
constexpr glm::vec2 kRetryButton{270.0f, 378.0f};
constexpr glm::vec2 kSettingsGear{66.0f, 894.0f};

// World units the target x moves per pixel of drag: the move state's widthSensitivity (9,
// authored in animators/robber/logic) per screen height (960 pixels).
constexpr float kDragPixelsPerUnit = 960.0f / 9.0f;

struct GameSessionTest : GameFixture {
  // One level of 5 floors with the given obstacle records.
  void OneLevel(const char* obstacles) {
    levels = nlohmann::json::array({{{"floors", 5}, {"obstacles", nlohmann::json::parse(obstacles)}}});
  }
  bool Ended() const { return Top() == State::GameOver || Top() == State::Complete; }
  Controllers::EnvironmentController& Environment() const {
    return session->Container().Resolve<Controllers::EnvironmentController>();
  }
  Level::Building::BuildingBuilder& Builder() const {
    return session->Container().Resolve<Level::Building::BuildingBuilder>();
  }
  // Presses "HOLD TO PLAY" and keeps holding; when `steerTo` is set, drags the robber there
  // once the descent has begun.
  void Play(std::optional<float> steerTo = std::nullopt) {
    Frames(5);
    ASSERT_EQ(Top(), State::Menu);
    Press(kHoldPoint);
    Frames(1);
    ASSERT_EQ(Top(), State::Game);
    if (steerTo) {
      Frames(200);  // the roof exchange; the descent begins
      const float pixels = *steerTo * kDragPixelsPerUnit;
      for (int i = 1; i <= 10; ++i) {
        Drag(kHoldPoint + glm::vec2(pixels * static_cast<float>(i) / 10.0f, 0.0f));
        Frames(1);
      }
    }
  }
  // The pooled effects under "Effects" that are playing now, by name.
  std::vector<std::string> PlayingEffects() const {
    std::vector<std::string> names;
    Engine::Node* effects = Find("Effects");
    for (std::size_t i = 0; i < effects->ChildCount(); ++i)
      if (effects->Child(i)->ActiveSelf()) names.push_back(effects->Child(i)->Name());
    return names;
  }
};

}  // namespace

TEST_F(GameSessionTest, AWonLevelIsReportedAndSavedBeforeTheCarLeavesAndTheNextLaunchOpensTheNextLevel) {
  levels = nlohmann::json::array({{{"floors", 4}}, {{"floors", 6}}});
  Launch();
  EXPECT_EQ(Label("UI/HUD/Level"), "LEVEL 1");
  EXPECT_TRUE(Find("UI/Menu"));
  Play();
  ASSERT_TRUE(FramesUntil([&] { return Ended(); }));
  ASSERT_EQ(Top(), State::Complete);
  EXPECT_EQ(SavedLevel(), 2);
  ASSERT_EQ(AnalyticsEvents().size(), 1u);
  EXPECT_EQ(AnalyticsEvents()[0]["event"], "level_completed");
  EXPECT_EQ(AnalyticsEvents()[0]["level"], 1);
  EXPECT_EQ(AnalyticsEvents()[0]["score"], 0);
  EXPECT_FALSE(Find("UI/Complete")) << "the panel waits for the car to leave";
  EXPECT_FALSE(Find("UI/HUD"));

  // The escape: the celebration plays, the robber rides off in the car, then the panel.
  ASSERT_TRUE(FramesUntil([&] { return Find("UI/Complete") != nullptr; }, 900));
  EXPECT_TRUE(Find("Effects/Celebration"));
  EXPECT_EQ(Label("UI/Complete/Card/Level"), "LEVEL 1");
  EXPECT_EQ(Find("Robber")->Parent(), Find("Getaway/Car"));

  Release(kHoldPoint);
  Frames(30);  // the panel pops in
  Tap(kContinueButton);
  ASSERT_TRUE(FramesUntil([&] { return Top() == State::Menu; }, 120));
  EXPECT_EQ(Label("UI/HUD/Level"), "LEVEL 2");
  EXPECT_EQ(Builder().Floors().size(), 6u);
  EXPECT_FALSE(Find("Effects/Celebration"));
  Frames(60);
  EXPECT_FALSE(Find("UI/Fade"));
  EXPECT_TRUE(Find("UI/Menu/Start"));

  Launch();  // closing and reopening the game
  EXPECT_EQ(Label("UI/HUD/Level"), "LEVEL 2");
  EXPECT_EQ(Builder().Floors().size(), 6u);
}

// Three levels won in a row in one session: each new building has the getaway car at its
// kerb from the menu until the robber reaches it. (The car once stayed where its first escape
// ended, off the screen, until the next level's robber landed in the empty street.)
TEST_F(GameSessionTest, EveryLevelOfASessionHasItsCarAtTheKerbUntilTheRobberArrives) {
  levels = nlohmann::json::array({{{"floors", 3}}, {{"floors", 4}}, {{"floors", 3}}});
  Launch();
  Engine::Node* car = Find("Getaway/Car");
  ASSERT_TRUE(car);
  const glm::vec3 kerb = car->Position();
  const auto atKerb = [&] { return glm::distance(car->Position(), kerb) < 1e-3f; };
  for (int level = 1; level <= 3; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    ASSERT_EQ(Label("UI/HUD/Level"), "LEVEL " + std::to_string(level));
    Play();
    EXPECT_TRUE(atKerb()) << "at the start";
    // A floor above the street: the camera shows the kerb, the robber has not landed yet.
    const float street = Builder().HeightBounds().min.y;
    ASSERT_TRUE(FramesUntil([&] { return Find("Robber")->Position().y < street + 3.0f || Ended(); }));
    ASSERT_EQ(Top(), State::Game);
    EXPECT_TRUE(atKerb()) << "as the robber comes down, x " << car->Position().x << " from " << kerb.x;
    ASSERT_TRUE(FramesUntil([&] { return Find("UI/Complete") != nullptr; }));
    EXPECT_FALSE(atKerb()) << "the car drove off";
    Release(kHoldPoint);
    Frames(30);
    Tap(kContinueButton);
    ASSERT_TRUE(FramesUntil([&] { return Top() == State::Menu; }, 120));
    EXPECT_TRUE(atKerb()) << "at the next level's menu";
    ASSERT_TRUE(FramesUntil([&] { return !Find("UI/Fade"); }, 120));
  }
}

TEST_F(GameSessionTest, EveryLossIsReportedKeepsTheLevelAndRetryPutsTheSameBuildingBack) {
  struct Case {
    const char* what;
    const char* obstacles;
    std::optional<float> steerTo;  // world x
    const char* obstacle;          // what the loss record names
    const char* headline;          // what the game-over card says
  };
  const Case cases[] = {
      // The officer's light spot sits 0.9..1.3 towards -x of his window.
      {"an officer's light", R"([{"floor": 3, "mid": "PoliceRight"}])", -1.4f, "Police", "BUSTED!"},
      {"a searchlight", R"([{"floor": 3, "mid": "Helicopter"}])", std::nullopt, "Helicopter", "BUSTED!"},
      {"an air conditioner", R"([{"floor": 3, "mid": "AirConditioner"}])", std::nullopt, "Conditioner",
       "WIPEOUT!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OneLevel(c.obstacles);
    Launch();
    const std::vector<Level::Building::Floor*> floors = Builder().Floors();
    Play(c.steerTo);
    ASSERT_TRUE(FramesUntil([&] { return Ended(); }));
    ASSERT_EQ(Top(), State::GameOver);
    ASSERT_NE(Environment().Lose(), nullptr);
    EXPECT_EQ(Environment().Lose()->Obstacle, c.obstacle);
    EXPECT_GE(Environment().Lose()->Floor, 2);
    ASSERT_EQ(AnalyticsEvents().size(), 1u);
    EXPECT_EQ(AnalyticsEvents()[0]["event"], "level_failed");
    EXPECT_EQ(AnalyticsEvents()[0]["level"], 1);
    EXPECT_EQ(SavedLevel(), 1);
    ASSERT_TRUE(Find("UI/GameOver"));
    EXPECT_EQ(Label("UI/GameOver/Card/Level"), "LEVEL 1");
    EXPECT_EQ(Label("UI/GameOver/Card/Headline"), c.headline);
    EXPECT_EQ(Label("UI/GameOver/Card/Progress").rfind("COMPLETED: ", 0), 0u);
    EXPECT_NE(Label("UI/GameOver/Card/Progress"), "COMPLETED: 0%");

    Release(kHoldPoint);
    Frames(60);  // the card pops in once he has fallen a moment
    Tap(kRetryButton);
    ASSERT_TRUE(FramesUntil([&] { return Top() == State::Menu; }, 120));
    EXPECT_EQ(Builder().Floors(), floors) << "the same building, not a rebuilt one";
    EXPECT_EQ(session->Container().Resolve<Level::LevelsManager>().Step(), 0);
    EXPECT_NEAR(Find("Robber")->Position().y, Builder().HeightBounds().max.y, 1e-3f);
    EXPECT_EQ(Label("UI/HUD/Level"), "LEVEL 1");
    EXPECT_EQ(SavedLevel(), 1);
    TearDown();
  }
}

TEST_F(GameSessionTest, AKickBoostsTheRobberAndShowsThePunchEffect) {
  OneLevel(R"([{"floor": 3, "mid": "PoliceRight"}])");
  Launch();
  const std::string punch =
      session->Container().Resolve<Managers::EffectsManager::Settings>().punchEffect->Name();
  Play();
  ASSERT_TRUE(FramesUntil([&] {
    const auto effects = PlayingEffects();
    return std::find(effects.begin(), effects.end(), punch) != effects.end() || Ended();
  }));
  EXPECT_EQ(Top(), State::Game);
  // A boost drops him far faster than holding does (2.5 world units a second).
  const float before = Find("Robber")->Position().y;
  Frames(15);
  EXPECT_GT(before - Find("Robber")->Position().y, 1.0f);
  ASSERT_TRUE(FramesUntil([&] { return Ended(); }));
  EXPECT_EQ(Top(), State::Complete);
}

TEST_F(GameSessionTest, APickShowsTheLootsOwnEffectAndHidesTheLoot) {
  OneLevel(R"([{"floor": 3, "mid": "Bonus"}])");
  Launch();
  Play();
  Engine::Node* effect = nullptr;
  ASSERT_TRUE(FramesUntil([&] {
    Engine::Node* effects = Find("Effects");
    for (std::size_t i = 0; i < effects->ChildCount(); ++i)
      if (effects->Child(i)->ActiveSelf() && effects->Child(i)->Get<Pool::LootEffect>())
        effect = effects->Child(i);
    return effect || Ended();
  }));
  ASSERT_NE(effect, nullptr);
  EXPECT_LT(glm::distance(effect->Position(), Find("Robber")->Position()), 1.5f);
  Gameplay::Obstacles::Bonus* bonus = Find("Additions")->GetInChildren<Gameplay::Obstacles::Bonus>(true);
  ASSERT_NE(bonus, nullptr);
  const auto& shown = bonus->Items()[static_cast<std::size_t>(bonus->ItemIndex())];
  EXPECT_EQ(effect->Name(), shown.effect->Name()) << "the picked variant's own effect";
  Frames(30);
  for (const auto& item : bonus->Items()) EXPECT_FALSE(item.gameObject->ActiveInHierarchy());
  ASSERT_TRUE(FramesUntil([&] { return Ended(); }));
  EXPECT_EQ(Top(), State::Complete);
}

TEST_F(GameSessionTest, AResultFadeSwitchesToTheMenuExactlyOnce) {
  OneLevel(R"([{"floor": 3, "mid": "AirConditioner"}])");
  Launch();
  Play();
  ASSERT_TRUE(FramesUntil([&] { return Ended(); }));
  Release(kHoldPoint);
  Frames(60);
  // A double tap on "TRY AGAIN": one fade, one switch.
  Tap(kRetryButton);
  Tap(kRetryButton);
  std::vector<State> seen{Top()};
  for (int i = 0; i < 180; ++i) {
    Frames(1);
    if (Top() != seen.back()) seen.push_back(Top());
  }
  EXPECT_EQ(seen, (std::vector<State>{State::GameOver, State::Menu}));
  EXPECT_FALSE(Find("UI/Fade"));

  // The next attempt ends the same way and returns once more.
  Play();
  ASSERT_TRUE(FramesUntil([&] { return Ended(); }));
  EXPECT_EQ(AnalyticsEvents().size(), 2u);
}

// A crash: the game-over state comes at once, but its card holds back while the robber
// bounces off the air conditioner and falls in front of the held camera, then pops in.
// (The card once covered the scene two frames after the touch.)
TEST_F(GameSessionTest, ACrashIsSeenBeforeTheGameOverCardCoversIt) {
  OneLevel(R"([{"floor": 3, "mid": "AirConditioner"}])");
  Launch();
  Play();
  ASSERT_TRUE(FramesUntil([&] { return Ended(); }));
  ASSERT_EQ(Top(), State::GameOver);
  Engine::Node* card = Find("UI/GameOver/Card");
  ASSERT_TRUE(card);
  const auto* camera = Find("Main Camera")->Get<Engine::Camera>();
  ASSERT_TRUE(camera);
  const glm::vec3 cameraAtCrash = camera->GetNode().Position();
  for (int frame = 0; frame < 30; ++frame) {  // half a second
    Frames(1);
    SCOPED_TRACE("frame " + std::to_string(frame) + " after the crash");
    EXPECT_LT(card->LocalScale().x, 0.01f) << "the card is held back";
    const glm::vec3 robber = camera->WorldToScreenPoint(Find("Robber/Model/Body")->Position());
    EXPECT_TRUE(robber.z > 0.0f && robber.x > 0.0f && robber.x < 540.0f && robber.y > 0.0f &&
                robber.y < 960.0f)
        << "the robber is on the screen at " << robber.x << ", " << robber.y;
    EXPECT_EQ(camera->GetNode().Position(), cameraAtCrash) << "the camera holds";
  }
  Frames(30);
  EXPECT_NEAR(card->LocalScale().x, 1.0f, 1e-3f) << "a second after the crash the card is there";
}

// The line said as a result card shows (the robber's answer at a capture, the driver's at the
// getaway) is drawn under the card, its dim and its button. (The bubbles' canvas once sorted
// above the UI's: "Floor it!" covered the headline.)
TEST_F(GameSessionTest, AResultCardIsDrawnOverTheBubbleSaidAsItShows) {
  struct Case {
    const char* what;
    const char* obstacles;
    std::optional<float> steerTo;
    const char* card;
  };
  const Case cases[] = {{"a capture", R"([{"floor": 3, "mid": "PoliceRight"}])", -1.4f, "UI/GameOver"},
                        {"a getaway", "[]", std::nullopt, "UI/Complete"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OneLevel(c.obstacles);
    Launch();
    Play(c.steerTo);
    ASSERT_TRUE(FramesUntil([&] { return Find(c.card) != nullptr; }));
    Frames(2);  // laid out
    Engine::Node* bubbles = Find("DialogueSystem/Canvas/Bubbles");
    ASSERT_TRUE(bubbles);
    std::size_t showing = 0;
    for (std::size_t i = 0; i < bubbles->ChildCount(); ++i)
      showing += bubbles->Child(i)->ActiveSelf() ? 1 : 0;
    ASSERT_GT(showing, 0u) << "a line is said as the card shows";
    const auto& order = session->GetScene().FindSystem<Engine::UiSystem>()->Canvases();
    const auto position = [&](const Engine::Node* node) {
      const auto* canvas = node->GetInParent<Engine::Canvas>();
      return std::find(order.begin(), order.end(), canvas) - order.begin();
    };
    EXPECT_LT(position(bubbles), position(Find(c.card)));
    Release(kHoldPoint);
  }
}

// The menu is on top from the fade's mid-point while the fade still clears: a press then
// starts the run at once. (The fading image once took every press until it had gone.)
TEST_F(GameSessionTest, AStartPressWhileTheFadeClearsStartsTheRun) {
  OneLevel(R"([{"floor": 3, "mid": "AirConditioner"}])");
  for (int framesAfterTheMenu : {0, 8, 16}) {
    SCOPED_TRACE(framesAfterTheMenu);
    Launch();
    Play();
    ASSERT_TRUE(FramesUntil([&] { return Ended(); }));
    Release(kHoldPoint);
    Frames(60);
    Tap(kRetryButton);
    ASSERT_TRUE(FramesUntil([&] { return Top() == State::Menu; }, 120));
    Frames(framesAfterTheMenu);
    ASSERT_TRUE(Find("UI/Fade")) << "the fade still shows";
    Press(kHoldPoint);
    Frames(1);
    EXPECT_EQ(Top(), State::Game);
    Release(kHoldPoint);
  }
}

// The menu's whole screen is its start control, but for the gear, which opens the settings
// instead; while they are open, a press beside them closes them and does not start the run.
// (The start area once ended below the robber: a press on him or the title did nothing.)
TEST_F(GameSessionTest, APressAnywhereButTheGearStartsTheRun) {
  OneLevel("[]");
  struct Case {
    const char* where;
    glm::vec2 at;
  };
  const Case cases[] = {{"on the prompt", kHoldPoint},
                        {"on the robber", {270.0f, 560.0f}},
                        {"on the title", {270.0f, 770.0f}},
                        {"beside the level's name", {450.0f, 900.0f}}};
  for (const Case& c : cases) {
    Launch();
    Frames(5);
    ASSERT_EQ(Top(), State::Menu) << c.where;
    Press(c.at);
    Frames(1);
    EXPECT_EQ(Top(), State::Game) << c.where;
    Release(c.at);
  }

  Launch();
  Frames(5);
  Tap(kSettingsGear);
  Frames(30);
  EXPECT_EQ(Top(), State::Menu);
  Engine::Node* settings = Find("UI/Menu/Settings");
  ASSERT_TRUE(settings && settings->Get<Packages::UI::SettingsUi>());
  EXPECT_TRUE(settings->Get<Packages::UI::SettingsUi>()->IsActive()) << "the gear opened the settings";

  Tap(kHoldPoint);
  Frames(30);
  EXPECT_EQ(Top(), State::Menu) << "a press beside the open settings starts nothing";
  EXPECT_FALSE(settings->Get<Packages::UI::SettingsUi>()->IsActive()) << "and closes them";
  Press(kHoldPoint);
  Frames(1);
  EXPECT_EQ(Top(), State::Game) << "the next press starts the run";
}

// The scene wakes on the player's screen: the camera stands where that screen's shape wants
// it from the first frame (a tall phone sees the whole building), and a drag across the same
// share of the screen's height steers the robber as far on every phone. (Both once read a
// portrait default of 540 x 960 when the scene woke, before the window's size was known.)
TEST_F(GameSessionTest, TheSceneWakesOnThePlayersScreen) {
  OneLevel("[]");
  struct Case {
    const char* phone;
    glm::ivec2 screen;
  };
  const Case cases[] = {{"16:9", {540, 960}}, {"19.5:9", {540, 1170}}, {"19.5:9, 2x", {1080, 2340}}};
  std::optional<float> steeredTo;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.phone);
    Launch(c.screen);
    Engine::Node* camera = Find("Main Camera");
    ASSERT_TRUE(camera);
    const auto* rig = camera->Get<Packages::Cam::Scripts::CameraController>();
    ASSERT_TRUE(rig && rig->Fitter());
    EXPECT_EQ(camera->Position().z, rig->Fitter()->For(glm::vec2(c.screen)).position.z);

    // Held, then a drag of a ninth of the screen's height to the right (one world unit at
    // the authored sensitivity).
    const glm::vec2 hold(static_cast<float>(c.screen.x) * 0.5f, 200.0f);
    Frames(5);
    Press(hold);
    Frames(200);
    const float startX = Find("Robber")->Position().x;
    for (int i = 1; i <= 10; ++i) {
      Drag(hold + glm::vec2(static_cast<float>(c.screen.y) / 9.0f * static_cast<float>(i) / 10.0f, 0.0f));
      Frames(1);
    }
    Frames(60);
    ASSERT_EQ(Top(), State::Game);
    const float steered = Find("Robber")->Position().x - startX;
    EXPECT_GT(steered, 0.5f);
    if (steeredTo) {
      EXPECT_NEAR(steered, *steeredTo, 0.02f);
    }
    steeredTo = steered;
    Release(hold);
  }
}

TEST_F(GameSessionTest, ALevelThatNamesAMissingTemplateStopsTheGameAtStartNamingTheFileAndPlace) {
  struct Case {
    const char* what;
    const char* path;  // the asset replaced
    const char* json;
    const char* message;  // the start of the error
  };
  const Case cases[] = {
      {"a layout type without a template", "settings/obstacles/obstacles",
       R"({ "room": "prefabs/obstacles/room", "additionTypePairs": [
            { "type": "AirConditioner", "template": "prefabs/obstacles/air_conditioner" } ] })",
       "settings/obstacles/obstacles.json: /additionTypePairs"},
      {"a floor template without its piece", "levels/buildings/brick",
       R"({ "roof": "prefabs/building/brick/roof", "floor": "prefabs/obstacles/room",
            "basement": "prefabs/building/brick/basement" })",
       "prefabs/obstacles/room.json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    App::Options options;
    options.headless = true;
    options.saveDir = saveDir.string();
    int status = 0;
    std::string error;
    auto broken = App::Session::Open(options, status, error, [&](Engine::Assets::AssetDatabase& database) {
      database.SetJson("levels/e2e",
                       nlohmann::json::parse(R"({ "building": "levels/buildings/brick", "levels": [
            { "floors": 3, "obstacles": [ { "floor": 2, "mid": "Helicopter" } ] } ] })"));
      database.SetJson("settings/levels", {{"skipSets", 0}, {"sets", {"levels/e2e"}}});
      database.SetJson(c.path, nlohmann::json::parse(c.json));
    });
    EXPECT_FALSE(broken);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
  }
}

TEST_F(GameSessionTest, ClosingTheGameMidDescentLeavesNoHandlerOnTheInputEvents) {
  OneLevel("[]");
  Launch();
  Play();
  Frames(300);  // descending: the move state listens to the input
  ASSERT_EQ(Top(), State::Game);
  ASSERT_TRUE(Gameplay::Character::InputHandler::OnDown.HasHandlers());
  session.reset();
  EXPECT_FALSE(Gameplay::Character::InputHandler::OnDown.HasHandlers());
  EXPECT_FALSE(Gameplay::Character::InputHandler::OnDrag.HasHandlers());
  // The next game in the same process plays on (a tool running many levels does this).
  Launch();
  Play();
  Frames(60);
  EXPECT_EQ(Top(), State::Game);
}
