// The pause, the options and the keyboard's reach, played on the real scene headless: the
// pause card over a run, the settings' option rows and the reset, and a keyboard-only game.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/character/controller/CharacterController.h"
#include "game/foundation/GameOptions.h"
#include "game/level/obstacles/ObstaclesController.h"
#include "game/obstacles/helicopter/Helicopter.h"
#include "game/presentation/AudioController.h"
#include "game/presentation/OptionsController.h"
#include "game/presentation/hints/TutorialHints.h"
#include "game/presentation/panels/PauseMenu.h"
#include "game/presentation/settings/SettingsUi.h"
#include "game/run/EnvironmentController.h"
#include "game/run/LootTally.h"
#include "tests/e2e/GameFixture.h"

using namespace E2e;
using States::State;

namespace {

struct PauseAndOptionsTest : GameFixture {
  void OneLevel(const char* obstacles, int floors = 5) {
    levels = nlohmann::json::array({{{"floors", floors}, {"obstacles", nlohmann::json::parse(obstacles)}}});
  }
  bool Ended() const { return Top() == State::GameOver || Top() == State::Complete; }
  glm::vec3 Robber() const {
    return session->Container().Resolve<Gameplay::Character::CharacterController>().Position();
  }
  Ui::Panels::PauseMenu& Pause() const { return session->Container().Resolve<Ui::Panels::PauseMenu>(); }
  Controllers::OptionsController& Options() const {
    return session->Container().Resolve<Controllers::OptionsController>();
  }
  // The centre of a UI node in screen pixels (it must be shown).
  glm::vec2 Centre(const std::string& path) const {
    Engine::Node* node = Find(path);
    EXPECT_TRUE(node) << path << " is not shown";
    if (!node) return {};
    // Headless frames lay out in their Input stage only: a card shown this frame is not yet.
    session->GetScene().FindSystem<Engine::UiSystem>()->Layout();
    glm::vec2 corners[4];
    node->Get<Engine::RectTransform>()->ScreenCorners(corners);
    return (corners[0] + corners[2]) * 0.5f;
  }
  void TapNode(const std::string& path) { Tap(Centre(path)); }
  static void Key(Engine::Key key, bool down) {
    Engine::Input::Queue(Engine::InputEvent::KeyEvent(
        down ? Engine::InputEvent::Type::KeyDown : Engine::InputEvent::Type::KeyUp, key));
  }
  // A key pressed and released over two frames.
  void KeyTap(Engine::Key key) {
    Key(key, true);
    Frames(1);
    Key(key, false);
    Frames(1);
  }
  void OpenSettings() {
    TapNode("UI/Settings/Gear");
    Frames(40);
    ASSERT_TRUE(Find("UI/Settings/Rows"));
  }
  std::string Choice(const char* row) const {
    return Label(std::string("UI/Settings/Rows/") + row + "/Value");
  }
  Engine::Node* Focused() const {
    return session->GetScene().FindSystem<Engine::UiSystem>()->Focus().Focused();
  }
};

constexpr const char* kSearchlightAndOfficer =
    R"([{"floor": 4, "mid": "Helicopter"}, {"floor": 2, "right": "PoliceRight"}])";

// One attempt held from the menu to its outcome, with Escape pressed at `pauseAt` and again
// `pauseFrames` later; the robber's position on every frame and the outcome.
struct Trace {
  std::vector<glm::vec3> positions;
  State outcome = State::Menu;
  std::optional<Controllers::EnvironmentController::LoseInfo> lose;
};

// Pausing mid-descent and resuming goes on exactly where the run stood: the paused frames hold
// the robber still, and every later frame is the unpaused run's frame, shifted by the pause,
// to the same outcome.
TEST_F(PauseAndOptionsTest, PauseAndResumeMidDescentKeepTheExactState) {
  OneLevel(kSearchlightAndOfficer);
  constexpr int kPauseAt = 240;  // frames after the press: the robber is on his way down
  constexpr int kPauseFrames = 90;
  const auto play = [&](bool pause) {
    Trace trace;
    Launch();
    Frames(5);
    Press(kHoldPoint);
    for (int frame = 1; frame <= 3000 && !Ended(); ++frame) {
      if (pause && (frame == kPauseAt || frame == kPauseAt + kPauseFrames)) Key(Engine::Key::Escape, true);
      if (pause && (frame == kPauseAt + 1 || frame == kPauseAt + kPauseFrames + 1))
        Key(Engine::Key::Escape, false);
      Frames(1);
      trace.positions.push_back(Robber());
      if (pause && frame == kPauseAt + 1) {
        EXPECT_TRUE(Pause().IsPaused());
        EXPECT_TRUE(Find("UI/Pause/Card")) << "the card shows";
        EXPECT_EQ(Engine::Time::timeScale, 0.0f);
      }
    }
    trace.outcome = Top();
    if (auto* lose = session->Container().Resolve<Controllers::EnvironmentController>().Lose())
      trace.lose = *lose;
    return trace;
  };
  const Trace plain = play(false);
  const Trace paused = play(true);
  ASSERT_GT(plain.positions.size(), static_cast<std::size_t>(kPauseAt + 10))
      << "the run ended before the pause";
  ASSERT_NE(plain.positions[kPauseAt - 1].y, plain.positions[0].y) << "not yet descending at the pause";
  ASSERT_EQ(paused.positions.size(), plain.positions.size() + kPauseFrames);
  for (int f = 0; f < static_cast<int>(paused.positions.size()); ++f) {
    const int plainFrame = f < kPauseAt ? f : f < kPauseAt + kPauseFrames ? kPauseAt - 1 : f - kPauseFrames;
    ASSERT_EQ(paused.positions[f], plain.positions[plainFrame]) << "frame " << f + 1;
  }
  EXPECT_NE(plain.outcome, State::Game) << "the attempt ended";
  EXPECT_EQ(paused.outcome, plain.outcome);
  ASSERT_EQ(paused.lose.has_value(), plain.lose.has_value());
  if (plain.lose) {
    EXPECT_EQ(paused.lose->Floor, plain.lose->Floor);
    EXPECT_EQ(paused.lose->Obstacle, plain.lose->Obstacle);
  }
}

// The HUD's pause button shows only during a run; it pauses it, and RESTART fades back to the
// menu on the same building: the robber on the roof and staying there, nothing reported, time
// running again, from whatever moment of the run (a sequence that was playing stops with it).
TEST_F(PauseAndOptionsTest, RestartFromThePauseCardPutsTheSameLevelBackThroughTheFade) {
  OneLevel(kSearchlightAndOfficer);
  struct Case {
    const char* when;
    std::function<bool(PauseAndOptionsTest&)> reached;
  };
  const Case cases[] = {
      {"during the roof exchange", [](auto&) { return true; }},
      {"mid-descent", [](auto& t) { return t.Robber().y < 17.0f; }},
      {"during the capture",
       [](auto& t) {
         return t.session->Container().template Resolve<Controllers::EnvironmentController>().Lose();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    Launch();
    Frames(5);
    const glm::vec3 roof = Robber();
    EXPECT_FALSE(Find("UI/HUD/Pause")) << "no pause button in the menu";
    Press(kHoldPoint);
    Frames(30);
    ASSERT_TRUE(FramesUntil([&] { return c.reached(*this); }, 600));
    Release(kHoldPoint);
    Frames(1);
    ASSERT_EQ(Top(), State::Game);
    TapNode("UI/HUD/Pause");
    ASSERT_TRUE(Pause().IsPaused());
    EXPECT_FALSE(Find("UI/HUD/Pause")) << "the card replaces the button";

    TapNode("UI/Pause/Card/Panel/Restart");
    ASSERT_TRUE(FramesUntil([&] { return Top() == State::Menu; }, 120));
    EXPECT_TRUE(Find("UI/Fade")) << "the menu comes up under the fade";
    EXPECT_FALSE(Find("UI/Pause/Card"));
    EXPECT_FALSE(Pause().IsPaused());
    EXPECT_EQ(Engine::Time::timeScale, 1.0f);
    ASSERT_TRUE(FramesUntil([&] { return !Find("UI/Fade"); }, 120));
    Frames(120);
    EXPECT_EQ(Robber(), roof) << "on the roof, and he stays there";
    EXPECT_EQ(Top(), State::Menu);
    EXPECT_EQ(Label("UI/HUD/Level"), "LEVEL 1");
    EXPECT_EQ(session->Container().Resolve<Level::LevelsManager>().Step(), 0);
    EXPECT_TRUE(AnalyticsEvents().empty()) << "an abandoned attempt is no failure";

    Press(kHoldPoint);
    Frames(1);
    EXPECT_EQ(Top(), State::Game) << "the level plays again";
    Release(kHoldPoint);
  }
}

// Escape pauses a run and resumes it; in the main menu it closes the open settings, and then
// leaves the game (the next step ends the session, as closing the window does).
TEST_F(PauseAndOptionsTest, EscapePausesARunAndLeavesFromTheMenu) {
  OneLevel("[]");
  Launch();
  Frames(5);
  Press(kHoldPoint);
  Frames(100);
  KeyTap(Engine::Key::Escape);
  EXPECT_TRUE(Pause().IsPaused());
  KeyTap(Engine::Key::Escape);
  EXPECT_FALSE(Pause().IsPaused());
  EXPECT_EQ(Top(), State::Game);
  Release(kHoldPoint);

  Launch();
  Frames(5);
  OpenSettings();
  KeyTap(Engine::Key::Escape);
  EXPECT_FALSE(Find("UI/Settings")->Get<Packages::UI::SettingsUi>()->IsActive())
      << "Escape closes the settings first";
  Frames(40);
  Key(Engine::Key::Escape, true);
  EXPECT_TRUE(session->Step());  // the frame that reads the key
  EXPECT_FALSE(session->Step()) << "Escape in the menu leaves the game";
}

// Each option row steps its option, says so, takes effect at once, and comes back the same
// after a relaunch.
TEST_F(PauseAndOptionsTest, EachOptionChangesWhatItSaysAndPersistsAcrossARelaunch) {
  OneLevel("[]");
  struct Case {
    const char* row;
    const char* before;
    const char* after;
    std::function<bool(PauseAndOptionsTest&)> applied;
  };
  const Case cases[] = {
      {"Speed", "100%", "85%", [](auto&) { return Engine::Time::timeScale == 0.85f; }},
      {"Motion", "OFF", "ON",
       [](auto&) {
         return Engine::ParticleSystem::emissionScale ==
                Controllers::OptionsController::kReducedMotionParticles;
       }},
      {"Vibration", "FULL", "LIGHT",
       [](auto&) {
         return Controllers::AudioController::Instance()->VibrationLevel() == Others::VibrationLevel::Light;
       }},
      {"TextSize", "NORMAL", "LARGE",
       [](auto& test) {
         return test.Options().Options().Text == Others::TextSize::Large &&
                Engine::Text::TextScale() == 1.25f;
       }},
  };
  Launch();
  Frames(5);
  OpenSettings();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    EXPECT_EQ(Choice(c.row), c.before);
    EXPECT_FALSE(c.applied(*this));
    TapNode(std::string("UI/Settings/Rows/") + c.row);
    EXPECT_EQ(Choice(c.row), c.after);
    EXPECT_TRUE(c.applied(*this));
  }
  const Others::GameOptions chosen = Options().Options();

  Launch();
  Frames(2);
  EXPECT_EQ(Options().Options(), chosen);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    EXPECT_TRUE(c.applied(*this)) << "applied at start";
  }
  OpenSettings();
  for (const Case& c : cases) EXPECT_EQ(Choice(c.row), c.after);
}

// The reset asks first: CANCEL keeps the progress, RESET starts the player over on level 1,
// saved and built at once, with no loot banked and the tutorial hints to be seen again. In a run (from the
// pause card's settings) the row is locked.
TEST_F(PauseAndOptionsTest, ResetProgressAsksFirstAndStartsOverOnLevelOne) {
  levels = nlohmann::json::array({{{"floors", 3}}, {{"floors", 4}}, {{"floors", 5}}});
  Launch();
  Others::DataSaver::SaveProperty(Level::LevelsManager::LevelKey, 3);
  Others::DataSaver::SaveProperty(Controllers::LootTally::LootKey, 12);
  Others::DataSaver::SaveProperty(Presentation::TutorialHints::HintsKey, 5);
  Launch();
  Frames(5);
  ASSERT_EQ(Label("UI/HUD/Level"), "LEVEL 3");
  OpenSettings();
  TapNode("UI/Settings/Rows/Reset");
  ASSERT_TRUE(Find("UI/Settings/Confirm"));
  TapNode("UI/Settings/Confirm/Card/Cancel");
  EXPECT_FALSE(Find("UI/Settings/Confirm"));
  EXPECT_EQ(SavedLevel(), 3);
  EXPECT_EQ(Others::DataSaver::GetIntProperty(Controllers::LootTally::LootKey, -1), 12);

  TapNode("UI/Settings/Rows/Reset");
  TapNode("UI/Settings/Confirm/Card/Confirm");
  EXPECT_FALSE(Find("UI/Settings/Confirm"));
  EXPECT_EQ(SavedLevel(), 1);
  EXPECT_EQ(Others::DataSaver::GetIntProperty(Controllers::LootTally::LootKey, -1), 0) << "no loot banked";
  EXPECT_EQ(Others::DataSaver::GetIntProperty(Presentation::TutorialHints::HintsKey, -1), 0) << "hints again";
  EXPECT_EQ(session->Container().Resolve<Controllers::LootTally>().Total(), 0);
  EXPECT_EQ(Label("UI/HUD/Level"), "LEVEL 1");
  EXPECT_EQ(session->Container().Resolve<Level::LevelsManager>().Level(), 1);

  Launch();
  Frames(5);
  EXPECT_EQ(Label("UI/HUD/Level"), "LEVEL 1");
  Press(kHoldPoint);
  Frames(60);
  Release(kHoldPoint);
  Frames(2);
  TapNode("UI/HUD/Pause");
  TapNode("UI/Pause/Card/Panel/Settings");
  Frames(40);
  EXPECT_EQ(Find("UI/Settings/Rows/Reset")->LocalScale(), glm::vec3(1.0f))
      << "the menu opens while time stands still";
  EXPECT_FALSE(Find("UI/Settings/Rows/Reset")->Get<Engine::Button>()->interactable);
  TapNode("UI/Settings/Rows/Reset");
  EXPECT_FALSE(Find("UI/Settings/Confirm")) << "no reset mid-run";
}

// Without a mouse: Space holds the robber down, and on the result cards Space or Enter presses
// the focused button (TRY AGAIN, CONTINUE), which Tab shows and moves.
TEST_F(PauseAndOptionsTest, KeyboardOnlyPlayReachesTryAgainAndContinue) {
  OneLevel(R"([{"floor": 3, "mid": "AirConditioner"}])");
  Launch();
  Frames(5);
  Key(Engine::Key::Space, true);
  Frames(1);
  EXPECT_EQ(Top(), State::Game) << "Space is the hold that starts the run";
  ASSERT_TRUE(FramesUntil([&] { return Top() == State::GameOver; }));
  Key(Engine::Key::Space, false);
  ASSERT_TRUE(FramesUntil([&] { return Find("UI/GameOver/Card/Retry") != nullptr; }, 120));
  Frames(40);
  KeyTap(Engine::Key::Tab);
  EXPECT_EQ(Focused(), Find("UI/GameOver/Card/Retry")) << "the ring is on TRY AGAIN";
  KeyTap(Engine::Key::Enter);
  ASSERT_TRUE(FramesUntil([&] { return Top() == State::Menu; }, 120)) << "TRY AGAIN was pressed";

  OneLevel("[]", 3);
  Launch();
  Frames(5);
  Key(Engine::Key::Space, true);
  ASSERT_TRUE(FramesUntil([&] { return Find("UI/Complete/Card/Continue") != nullptr; }));
  Key(Engine::Key::Space, false);
  Frames(60);
  KeyTap(Engine::Key::Space);  // the ring was never shown: the card's first button
  ASSERT_TRUE(FramesUntil([&] { return Top() == State::Menu; }, 120)) << "CONTINUE was pressed";
  EXPECT_EQ(SavedLevel(), 2);
}

// Tab reaches the pause button during a run and the keys then walk the card: Down to RESTART,
// Up back to RESUME, Enter presses it.
TEST_F(PauseAndOptionsTest, TheKeyboardReachesThePauseButtonAndWalksTheCard) {
  OneLevel("[]");
  Launch();
  Frames(5);
  Press(kHoldPoint);
  Frames(100);
  Release(kHoldPoint);
  Frames(2);
  KeyTap(Engine::Key::Tab);
  ASSERT_EQ(Focused(), Find("UI/HUD/Pause"));
  KeyTap(Engine::Key::Enter);
  ASSERT_TRUE(Pause().IsPaused());
  KeyTap(Engine::Key::Down);
  EXPECT_EQ(Focused(), Find("UI/Pause/Card/Panel/Resume")) << "the first key shows the ring where it is";
  KeyTap(Engine::Key::Down);
  EXPECT_EQ(Focused(), Find("UI/Pause/Card/Panel/Restart"));
  KeyTap(Engine::Key::Up);
  KeyTap(Engine::Key::Enter);
  EXPECT_FALSE(Pause().IsPaused()) << "RESUME";
  EXPECT_EQ(Top(), State::Game);
}

}  // namespace

namespace {

// Reduced motion holds the helicopters' beacon lit on every frame; without it the beacon
// blinks as its hover animation says.
TEST_F(PauseAndOptionsTest, ReducedMotionHoldsTheBeaconSteady) {
  OneLevel(R"([{"floor": 4, "mid": "Helicopter"}])");
  const auto framesLit = [&] {
    const auto& helicopters = session->Container().Resolve<Level::ObstaclesController>().Helicopters();
    EXPECT_EQ(helicopters.size(), 1u);
    int lit = 0;
    for (int i = 0; i < 120; ++i) {
      Frames(1);
      if (helicopters[0]->GetNode().FindChild("Model/Airframe/Beacon")->ActiveSelf()) ++lit;
    }
    return lit;
  };
  Launch();
  Frames(5);
  Press(kHoldPoint);  // the helicopters wake as the robber comes down
  Frames(200);
  EXPECT_LT(framesLit(), 120) << "it blinks";
  Options().SetReducedMotion(true);
  EXPECT_EQ(framesLit(), 120) << "steady";
}

}  // namespace
