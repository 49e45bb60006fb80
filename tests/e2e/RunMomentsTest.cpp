// The moments of a run a player must be able to read, played headless on the real scene: the
// loot counted in the HUD and banked on the complete card, the roof intro skipped or
// shortened, the tutorial's hints, the kick.
#include "GameFixture.h"

#include "engine/di/Container.h"
#include "engine/physics/Rigidbody.h"
#include "game/obstacles/police/Police.h"
#include "game/presentation/BoostTrail.h"
#include "game/presentation/MotionEffects.h"
#include "game/presentation/OptionsController.h"
#include "game/presentation/camera/CameraController.h"
#include "game/presentation/hints/TutorialHints.h"
#include "game/run/EnvironmentController.h"
#include "game/run/LootTally.h"
#include "game/run/dialogue/DialogueCloud.h"
#include "game/run/dialogue/DialogueSystem.h"

using namespace E2e;
using States::State;

namespace {

constexpr glm::vec2 kContinueButton{270.0f, 438.0f};
constexpr glm::vec2 kRetryButton{270.0f, 378.0f};

struct RunMomentsTest : GameFixture {
  bool Ended() const { return Top() == State::GameOver || Top() == State::Complete; }
  // Presses "HOLD TO PLAY" and keeps holding.
  void Play() {
    Frames(5);
    ASSERT_EQ(Top(), State::Menu);
    Press(kHoldPoint);
    Frames(1);
    ASSERT_EQ(Top(), State::Game);
  }
  // From a result card back to the menu through its button.
  void BackToMenu(glm::vec2 button) {
    Release(kHoldPoint);
    ASSERT_TRUE(
        FramesUntil([&] { return Find(Top() == State::Complete ? "UI/Complete" : "UI/GameOver"); }, 900));
    Frames(60);  // the card pops in (the game-over card once he has fallen a moment)
    Tap(button);
    ASSERT_TRUE(FramesUntil([&] { return Top() == State::Menu; }, 120));
    Frames(60);  // the fade clears
  }
  Controllers::EnvironmentController& Environment() const {
    return session->Container().Resolve<Controllers::EnvironmentController>();
  }
  // Speech bubbles on screen now.
  int BubblesShown() const {
    const Engine::Node* container = session->Container().Resolve<Gameplay::DialogueSystem>().Container();
    int shown = 0;
    for (std::size_t i = 0; i < container->ChildCount(); ++i)
      if (const auto* cloud = container->Child(i)->Get<Gameplay::DialogueCloud>();
          cloud && !cloud->IsInPool())
        ++shown;
    return shown;
  }
  // Frames from the start press until the robber, held down, is a world unit below where the
  // roof jump leaves him: the descent has begun. `tapAt`: a second press (a tap) that many
  // frames into the run.
  int FramesToDescent(std::optional<int> tapAt = std::nullopt) {
    const float roof = Find("Robber")->Position().y;
    for (int frame = 1; frame < 600; ++frame) {
      if (tapAt && frame == *tapAt) Release(kHoldPoint);
      if (tapAt && frame == *tapAt + 1) {
        Press(kHoldPoint);
        EXPECT_GT(BubblesShown(), 0) << "the roof exchange was on when the tap came";
      }
      if (tapAt && frame == *tapAt + 3) {
        EXPECT_EQ(BubblesShown(), 0) << "the tap closed the lines";
      }
      Frames(1);
      if (Find("Robber")->Position().y < roof - 3.0f) return frame;
    }
    return -1;
  }
  static int SavedLoot() { return Others::DataSaver::GetIntProperty(Controllers::LootTally::LootKey, 0); }
};

}  // namespace

TEST_F(RunMomentsTest, TheHudCountsPicksAndAWinBanksTheHaulInTheSaveForTheNextLaunch) {
  levels = nlohmann::json::array(
      {{{"floors", 6},
        {"obstacles",
         nlohmann::json::parse(R"([{"floor": 4, "mid": "Bonus"}, {"floor": 2, "mid": "Bonus"}])")}},
       {{"floors", 6},
        {"obstacles", nlohmann::json::parse(
                          R"([{"floor": 4, "mid": "Bonus"}, {"floor": 2, "mid": "AirConditioner"}])")}}});
  Launch();
  Frames(5);
  EXPECT_FALSE(Find("UI/HUD/Loot/Content")) << "no counter at the menu";
  Play();
  Frames(2);
  EXPECT_EQ(Label("UI/HUD/Loot/Content/Count"), "0");
  std::vector<std::string> counts{"0"};
  ASSERT_TRUE(FramesUntil([&] {
    if (Find("UI/HUD/Loot/Content") && Label("UI/HUD/Loot/Content/Count") != counts.back())
      counts.push_back(Label("UI/HUD/Loot/Content/Count"));
    return Ended();
  }));
  ASSERT_EQ(Top(), State::Complete);
  EXPECT_EQ(counts, (std::vector<std::string>{"0", "1", "2"}));
  EXPECT_EQ(SavedLoot(), 2) << "banked with the level, before the car has left";
  ASSERT_TRUE(FramesUntil([&] { return Find("UI/Complete") != nullptr; }, 900));
  EXPECT_EQ(Label("UI/Complete/Card/Haul/Count"), "+2");
  EXPECT_EQ(Label("UI/Complete/Card/LootTotal"), "TOTAL LOOT 2");
  EXPECT_EQ(SavedLevel(), 2);

  // The next launch keeps the total; a lost attempt shows its pick but banks nothing.
  Launch();
  EXPECT_EQ(session->Container().Resolve<Controllers::LootTally>().Total(), 2) << "read back from the save";
  Play();
  ASSERT_TRUE(FramesUntil([&] { return Ended(); }));
  ASSERT_EQ(Top(), State::GameOver);
  EXPECT_EQ(SavedLoot(), 2);
  BackToMenu(kRetryButton);
  EXPECT_FALSE(Find("UI/HUD/Loot/Content"));
  Play();
  Frames(2);
  EXPECT_EQ(Label("UI/HUD/Loot/Content/Count"), "0") << "a retry counts from nothing again";
}

// Every attempt once replayed three seconds of roof lines: a tap skips them, and a retry of
// the same building plays only the robber's jump (the jump still seen whole).
TEST_F(RunMomentsTest, ATapSkipsTheRoofExchangeAndARetryPlaysOnlyTheJump) {
  levels = nlohmann::json::array(
      {{{"floors", 8}, {"obstacles", nlohmann::json::parse(R"([{"floor": 2, "mid": "AirConditioner"}])")}}});
  Launch();
  Play();
  const int full = FramesToDescent();
  EXPECT_GT(full, 150) << "held through, the exchange plays whole: the start press skips nothing";
  ASSERT_TRUE(FramesUntil([&] { return Ended(); }));
  ASSERT_EQ(Top(), State::GameOver);

  BackToMenu(kRetryButton);
  Play();
  EXPECT_FALSE(Environment().IntroPlaying());
  EXPECT_EQ(BubblesShown(), 0);
  const int retry = FramesToDescent();
  EXPECT_LT(retry, full - 90) << "a retry: the jump alone, a second and a half sooner at least";
  EXPECT_GT(retry, 30) << "the jump is still seen";
  EXPECT_EQ(BubblesShown(), 0) << "no lines on a retry";
  ASSERT_TRUE(FramesUntil([&] { return Ended(); }));

  // A new building plays the exchange again; a tap in it goes straight to the jump.
  Launch();
  Play();
  EXPECT_TRUE(Environment().IntroPlaying());
  const int skipped = FramesToDescent(40);
  EXPECT_LE(skipped, retry + 1) << "the descent begins as the jump lands, as on a retry";
  EXPECT_FALSE(Environment().IntroPlaying());
  ASSERT_TRUE(FramesUntil([&] { return Ended(); }));
  EXPECT_EQ(Top(), State::GameOver) << "the skipped start plays on as usual";
}

namespace {

// The shipped shape of the level list: a tutorial set played once, then the main sets.
struct TutorialHintsTest : RunMomentsTest {
  nlohmann::json tutorial = nlohmann::json::array();
  nlohmann::json main = nlohmann::json::array(
      {{{"floors", 6}, {"obstacles", nlohmann::json::parse(R"([{"floor": 4, "mid": "PoliceRight"}])")}}});

  void LaunchWithTutorial() {
    session.reset();
    Engine::Input::Reset();
    App::Options options;
    options.headless = true;
    options.saveDir = saveDir.string();
    int status = 0;
    std::string error;
    session = App::Session::Open(options, status, error, [&](Engine::Assets::AssetDatabase& database) {
      database.SetJson("levels/e2e-tutorial", {{"building", "levels/buildings/brick"}, {"levels", tutorial}});
      database.SetJson("levels/e2e-main", {{"building", "levels/buildings/brick"}, {"levels", main}});
      database.SetJson("settings/levels",
                       {{"skipSets", 1}, {"sets", {"levels/e2e-tutorial", "levels/e2e-main"}}});
    });
    ASSERT_TRUE(session) << error;
  }
  Presentation::TutorialHints& Hints() const { return *Find("UI/Hints")->Get<Presentation::TutorialHints>(); }
  // The hints that opened, in order, over `frames` frames or until the attempt ends, each
  // checked on screen while open.
  std::vector<Presentation::TutorialHints::Hint> HintsUntilEnded(int frames = 3000) {
    using Hint = Presentation::TutorialHints::Hint;
    static const char* const kNodes[] = {"UI/Hints/Hold", "UI/Hints/Drag", "UI/Hints/Kick", "UI/Hints/Loot",
                                         "UI/Hints/Helicopter"};
    std::vector<Hint> opened;
    for (int i = 0; i < frames && !Ended(); ++i) {
      const Hint showing = Hints().Showing();
      if (showing != Hint::None && (opened.empty() || opened.back() != showing)) {
        opened.push_back(showing);
        EXPECT_TRUE(Find(kNodes[static_cast<int>(showing)])) << "the open hint is on screen";
      }
      Frames(1);
    }
    return opened;
  }
};

}  // namespace

TEST_F(TutorialHintsTest, EachHintShowsTheFirstTimeItsThingAppearsAndNeverAgainAfterARelaunch) {
  using Hint = Presentation::TutorialHints::Hint;
  tutorial = nlohmann::json::array(
      {{{"floors", 9},
        {"obstacles",
         nlohmann::json::parse(R"([{"floor": 7, "mid": "Bonus"}, {"floor": 3, "mid": "PoliceRight"}])")}},
       {{"floors", 8},
        {"obstacles",
         nlohmann::json::parse(R"([{"floor": 5, "left": "Helicopter"}, {"floor": 3, "mid": "Bonus"}])")}}});
  LaunchWithTutorial();
  Frames(5);
  EXPECT_EQ(Hints().Showing(), Hint::Hold) << "a new player's menu";
  EXPECT_TRUE(Find("UI/Hints/Hold/Hand"));
  Press(kHoldPoint);
  Frames(1);
  ASSERT_EQ(Top(), State::Game);
  EXPECT_EQ(HintsUntilEnded(), (std::vector<Hint>{Hint::Drag, Hint::Loot, Hint::Kick}));
  ASSERT_EQ(Top(), State::Complete);
  Frames(1);
  EXPECT_EQ(Hints().Showing(), Hint::None) << "the end of the attempt closes the open hint";
  EXPECT_TRUE(Hints().Seen(Hint::Hold) && Hints().Seen(Hint::Drag) && Hints().Seen(Hint::Loot) &&
              Hints().Seen(Hint::Kick));

  // Closing the game and coming back: the second tutorial level teaches only what is new.
  LaunchWithTutorial();
  Frames(5);
  EXPECT_EQ(Hints().Showing(), Hint::None) << "the hold hint was seen";
  EXPECT_FALSE(Find("UI/Hints/Hold"));
  Play();
  EXPECT_EQ(HintsUntilEnded(), (std::vector<Hint>{Hint::Helicopter}));
  EXPECT_TRUE(Hints().Seen(Hint::Helicopter));
}

TEST_F(TutorialHintsTest, PastTheTutorialNoHintShowsEvenToANewPlayer) {
  tutorial = nlohmann::json::array({{{"floors", 4}}});
  // A fresh save that has reached the main set: level 2.
  fs::create_directories(saveDir);
  std::ofstream(saveDir / "save.json") << R"({"LevelKey":"32"})";
  LaunchWithTutorial();
  Frames(5);
  EXPECT_EQ(Hints().Showing(), Presentation::TutorialHints::Hint::None);
  Play();
  EXPECT_TRUE(HintsUntilEnded().empty()) << "an officer leans out, and nothing is said";
  EXPECT_EQ(Hints().Seen(Presentation::TutorialHints::Hint::Kick), false);
}

// A kick reads on screen: the officer reels back into his room and stays there in sight, the
// camera jolts for a moment and the boost streaks. Shake and streaks each have a switch that
// the reduced-motion option turns off.
TEST_F(RunMomentsTest, AKickKnocksTheOfficerBackIntoHisRoomJoltsTheCameraAndStreaksTheBoost) {
  struct Case {
    bool motion;
  };
  for (const Case c : {Case{true}, Case{false}}) {
    SCOPED_TRACE(c.motion ? "motion on" : "reduced motion");
    levels = nlohmann::json::array(
        {{{"floors", 6}, {"obstacles", nlohmann::json::parse(R"([{"floor": 4, "mid": "PoliceRight"}])")}}});
    Launch();
    // Through the option, as a player sets it: the options apply their switches at start-up.
    session->Container().Resolve<Controllers::OptionsController>().SetReducedMotion(!c.motion);
    auto* officer = Find("Additions")->GetInChildren<Gameplay::Obstacles::Police>(true);
    ASSERT_NE(officer, nullptr);
    Engine::Node& body = officer->Body()->GetNode();
    const float windowZ = officer->GetNode().Position().z;
    const auto& camera = session->Container().Resolve<Packages::Cam::Scripts::CameraController>();
    const auto* trail = Find("Robber/BoostTrail")->Get<Presentation::BoostTrail>();
    Play();
    ASSERT_TRUE(FramesUntil([&] { return !officer->IsActive() && body.LocalPosition().z > 0.55f; }))
        << "kicked";
    float strongestShake = 0.0f;
    int longestTrail = 0;
    for (int i = 0; i < 20; ++i) {
      Frames(1);
      strongestShake = std::max(strongestShake, glm::length(camera.ShakeOffset()));
      longestTrail = std::max(longestTrail, trail->PointCount(0));
    }
    if (c.motion) {
      EXPECT_GT(strongestShake, 0.03f);
      EXPECT_GT(longestTrail, 10);
    } else {
      EXPECT_EQ(strongestShake, 0.0f);
      EXPECT_EQ(longestTrail, 0);
    }
    Frames(40);
    EXPECT_EQ(camera.ShakeOffset(), glm::vec3(0.0f)) << "the jolt has died away";
    // In his room, behind the facade and short of the back wall, still drawn: not flown off.
    EXPECT_TRUE(body.ActiveInHierarchy());
    EXPECT_GT(body.Position().z, windowZ + 0.5f);
    EXPECT_LT(body.Position().z, windowZ + 0.97f);
    EXPECT_NEAR(body.Position().y, officer->GetNode().Position().y - 1.2f, 0.05f) << "on his feet";
    ASSERT_TRUE(FramesUntil([&] { return Ended(); }));
    EXPECT_EQ(trail->PointCount(0), 0) << "the streaks draw back once the boost is over";
  }
  Presentation::MotionEffects::Current() = {};
}
