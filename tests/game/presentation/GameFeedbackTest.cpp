// The run's moments heard and felt: the shipped feedback prefab, on a null audio device, with
// the player's switches of a real AudioController and a recording haptics back end.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/AssetError.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Prefab.h"
#include "engine/audio/AudioAssets.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/loop/FrameLoop.h"
#include "engine/render/RenderAssets.h"
#include "engine/services/RecordingHaptics.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiComponents.h"
#include "game/GameComponents.h"
#include "game/character/controller/CharacterController.h"
#include "game/character/movement/CharacterMoveController.h"
#include "game/character/states/MoveState.h"
#include "game/character/states/PickBonusState.h"
#include "game/foundation/DataSaver.h"
#include "game/foundation/PoolManager.h"
#include "game/obstacles/police/Police.h"
#include "game/presentation/AudioController.h"
#include "game/presentation/feedback/GameFeedback.h"
#include "game/run/car/Car.h"

using namespace Engine;
using Engine::Services::ImpactStyle;
using Engine::Services::NotificationType;
using Presentation::GameFeedback;

namespace {

// The device, store and haptics are declared before the scene, so they are destroyed after the
// components that use them.
struct GameFeedbackTest : testing::Test {
  // The process id and the test name make the folder unique, so tests running side by side do not
  // share a save file.
  std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                 ("rappel-feedback-" + std::to_string(::getpid()) + "-" +
                                  testing::UnitTest::GetInstance()->current_test_info()->name());
  Audio::AudioDevice device{Audio::AudioDeviceOptions{.null = true}};
  Assets::ComponentRegistry registry;
  Assets::AssetDatabase database{std::filesystem::path(RAPPEL_SOURCE_DIR) / "assets", &registry};
  std::unique_ptr<KeyValueStore> store;
  Services::RecordingHaptics haptics;
  Scene scene;
  FrameLoop loop{scene};
  Controllers::AudioController* audio = nullptr;
  Gameplay::Character::CharacterMoveController* mover = nullptr;
  GameFeedback* feedback = nullptr;

  // Builds a fresh save folder, registers the loaders, then sets up the audio controller before
  // the feedback prefab is instantiated.
  void SetUp() override {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    store = std::make_unique<KeyValueStore>(folder / "save.json");
    // DataSaver gets a plain pointer while the fixture keeps ownership, so TearDown has to take
    // the pointer back before the store goes away.
    Others::DataSaver::SetStore(store.get());
    Audio::RegisterAudioAssets(database, registry, device);
    RegisterRenderAssets(database, registry);
    RegisterUiComponents(registry);
    Game::RegisterGameComponents(registry);
    Game::RegisterGameAssetLoaders(database);

    Node& audioNode = scene.CreateNode("Audio");
    audio = &audioNode.AddComponent<Controllers::AudioController>();
    audio->SetClickSource(&audioNode.AddComponent<Audio::AudioSource>(device));
    audio->SetMixer(database.Load<Audio::AudioMixer>("audio/mixer").get());
    audio->SetHaptics(&haptics);
    audio->Initialize();
    mover = &scene.CreateNode("Robber").AddComponent<Gameplay::Character::CharacterMoveController>();

    Node& node = database.Load<Assets::Prefab>("prefabs/effects/game_feedback")->Instantiate(scene, registry);
    feedback = node.Get<GameFeedback>();
    feedback->SetMover(mover);
    // One frame lets the feedback start up. The records are cleared afterwards, so the tests count
    // just what they raise themselves.
    loop.Run(1);
    device.ClearHistory();
    haptics.Clear();
  }
  void TearDown() override {
    Others::DataSaver::SetStore(nullptr);
    std::filesystem::remove_all(folder);
  }

  // Clip names in the order they were played, which lets a test compare a whole sequence at once.
  std::vector<std::string> Played() const {
    std::vector<std::string> names;
    for (const Audio::AudioPlayRecord& record : device.History()) names.push_back(record.clip);
    return names;
  }
  // Game time moves on so the next pulse is not held back by the previous one.
  void Wait(float seconds) { loop.Run(static_cast<int>(seconds * 60.0f + 0.5f)); }
};

// One row of the table: how to raise the moment, the clip it must play and the pulse it must give.
// Leaving both optionals empty means sound without a pulse.
struct Moment {
  const char* name;
  std::function<void(GameFeedbackTest&)> raise;
  const char* clip;
  std::optional<ImpactStyle> impact;
  std::optional<NotificationType> notification;
};

}  // namespace

TEST_F(GameFeedbackTest, EachMomentPlaysItsSoundOnTheSoundGroupWithItsPulse) {
  const Moment moments[] = {
      {"kick",
       [](auto&) {
         Gameplay::Obstacles::Police::OnPunched.Raise({1, 2, 3});
       },
       "kick",
       ImpactStyle::Heavy,
       {}},
      {"loot",
       [](auto&) { Gameplay::Character::FSM::PickBonusState::OnLootPicked.Raise(nullptr, {}); },
       "coin",
       {},
       {}},
      {"caught", [](auto&) { Gameplay::Character::MoveState::OnCaught.Raise(nullptr); }, "caught", {}, {}},
      {"crash",
       [](auto&) { Gameplay::Character::MoveState::OnBreak.Raise(); },
       "crash",
       ImpactStyle::Heavy,
       {}},
      {"win",
       [](auto&) { Gameplay::Character::CharacterController::OnWin.Raise(); },
       "win",
       {},
       NotificationType::Success},
      {"lose", [](auto&) { Gameplay::Character::CharacterController::OnLose.Raise(); }, "fail", {}, {}},
      {"push-off", [](GameFeedbackTest& t) { t.mover->OnPushOver.Raise(); }, "whoosh", {}, {}},
      {"tap", [](GameFeedbackTest& t) { t.feedback->PlayTap(); }, "click", ImpactStyle::Light, {}},
  };
  for (const Moment& moment : moments) {
    SCOPED_TRACE(moment.name);
    // Clearing just before the raise also discards anything that played during the previous wait.
    device.ClearHistory();
    haptics.Clear();
    moment.raise(*this);
    const auto history = device.History();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].clip, moment.clip);
    EXPECT_EQ(history[0].group, "Sound");
    EXPECT_TRUE(history[0].oneShot);
    // Exactly one pulse or none is expected. Checking the count first also guards the indexing
    // below.
    ASSERT_EQ(haptics.Calls().size(), (moment.impact || moment.notification) ? 1u : 0u);
    if (!haptics.Calls().empty()) {
      // Comparing both optionals also proves that the unused kind stayed empty, so a win cannot
      // pass with an impact.
      EXPECT_EQ(haptics.Calls()[0].impact, moment.impact);
      EXPECT_EQ(haptics.Calls()[0].notification, moment.notification);
    }
    // Half a second is 30 frames, longer than the gap the feedback keeps between pulses, so the
    // next moment's pulse is not swallowed.
    Wait(0.5f);
  }
}

TEST_F(GameFeedbackTest, ThePlayersSwitchesSilenceSoundAndPulsesSeparately) {
  audio->UpdateSound(false);
  Gameplay::Obstacles::Police::OnPunched.Raise({});
  EXPECT_TRUE(Played().empty());
  EXPECT_EQ(haptics.ImpactCount(ImpactStyle::Heavy), 1);

  // Without this wait the second kick could lack its pulse because of the rate limit, and the
  // haptics switch would go untested.
  Wait(0.5f);
  audio->UpdateSound(true);
  audio->UpdateTaptic(false);
  haptics.Clear();
  Gameplay::Obstacles::Police::OnPunched.Raise({});
  EXPECT_EQ(Played(), std::vector<std::string>{"kick"});
  EXPECT_TRUE(haptics.Calls().empty());
}

TEST_F(GameFeedbackTest, PulsesComeAtMostFourASecondWhateverTheMoments) {
  // Three kicks and a crash in one frame, then a kick every frame for two seconds.
  for (int i = 0; i < 3; ++i) Gameplay::Obstacles::Police::OnPunched.Raise({});
  Gameplay::Character::MoveState::OnBreak.Raise();
  // Four moments in the same frame share a single pulse, even though the crash is a different
  // event from the kicks.
  EXPECT_EQ(haptics.Calls().size(), 1u);
  // The first pulse came before the loop, so its time is entered by hand.
  std::vector<double> pulses = {Engine::Time::Now()};
  for (int frame = 0; frame < 120; ++frame) {
    loop.Run(1);
    const std::size_t before = haptics.Calls().size();
    Gameplay::Obstacles::Police::OnPunched.Raise({});
    // A grown call count means this frame's kick got through the limit, so the time is noted.
    if (haptics.Calls().size() > before) pulses.push_back(Engine::Time::Now());
  }
  // A pulse every 16 frames, for example, would give the first one and seven more within 120
  // frames, which just meets this bound.
  EXPECT_GE(pulses.size(), 8u);  // still crisp: about four a second
  // Five pulses in a row span four gaps. With gaps of 16 frames at 60 a second that is 64 frames,
  // about 1.07 s.
  for (std::size_t i = 0; i + 4 < pulses.size(); ++i)
    EXPECT_GT(pulses[i + 4] - pulses[i], 1.0) << "five pulses within a second from pulse " << i;
  // Three kicks, one crash and 120 further kicks.
  EXPECT_EQ(Played().size(), 124u);  // sounds are not held back
}

TEST_F(GameFeedbackTest, TheGetawayEngineStartsAsTheCarPullsAway) {
  Gameplay::Character::CharacterController::OnWin.Raise();
  EXPECT_EQ(Played(), std::vector<std::string>{"win"});
  // Nothing may start in the first two seconds and the engine must be heard by 2.4 s, so the two
  // waits bracket the delay.
  Wait(2.0f);
  EXPECT_EQ(Played().size(), 1u);
  Wait(0.4f);
  EXPECT_EQ(Played(), (std::vector<std::string>{"win", "car"}));
  // Switched off before the delay ends, the engine never starts.
  Gameplay::Character::CharacterController::OnWin.Raise();
  // Switching off must cancel a start that is already pending, not just ignore later events.
  feedback->GetNode().SetActive(false);
  Wait(3.0f);
  // The three clips are the first win, its engine and the second win; the 3 s wait is well past
  // the delay.
  EXPECT_EQ(Played().size(), 3u);
}

TEST_F(GameFeedbackTest, TheRopeCreaksEveryStretchOfDescentAndAgainFromTheRoof) {
  // Raises the descent event at both ends and every quarter unit between. A quarter is exact in
  // binary, so a run from 30 to 21 really reaches 21 and its last creak is not lost to rounding.
  auto descend = [&](float from, float to) {
    for (float y = from; y >= to; y -= 0.25f) {
      Gameplay::Character::CharacterController::OnMoveDown.Raise(y, 0.0f);
      loop.Run(6);  // 0.1 s a step: 2.5 units a second
    }
  };
  descend(30.0f, 21.0f);  // 9 units: a creak every 1.5
  EXPECT_EQ(Played().size(), 6u);
  device.ClearHistory();
  // The jump from 21 up to 30 starts the count afresh. The last height reached is 28.75, which is
  // 1.25 below the top and short of the 1.5 a creak needs.
  descend(30.0f, 28.6f);  // a new run from the roof counts from its top
  EXPECT_TRUE(Played().empty());
  // The first height, 28.5, completes 1.5 units since the roof and creaks; the half unit after it
  // is too little for another.
  descend(28.5f, 28.0f);
  EXPECT_EQ(Played(), std::vector<std::string>{"creak"});
}

// Listening follows the node's active state, for the static events as well as for those of the
// mover.
TEST_F(GameFeedbackTest, ASwitchedOffOrDestroyedFeedbackHearsNothing) {
  feedback->GetNode().SetActive(false);
  Gameplay::Obstacles::Police::OnPunched.Raise({});
  mover->OnPushOver.Raise();
  EXPECT_TRUE(Played().empty());
  feedback->GetNode().SetActive(true);
  mover->OnPushOver.Raise();
  // Exactly one whoosh shows that switching back on hooked the handler up once and that nothing
  // was saved up while it was off.
  EXPECT_EQ(Played(), std::vector<std::string>{"whoosh"});

  scene.Destroy(feedback->GetNode());
  // A frame runs so that the destruction has taken effect before the events are raised.
  loop.Run(1);
  Gameplay::Obstacles::Police::OnPunched.Raise({});
  Gameplay::Character::CharacterController::OnWin.Raise();
  // The one clip is the earlier whoosh; neither the kick nor the win added to it.
  EXPECT_EQ(Played().size(), 1u);
}

TEST_F(GameFeedbackTest, UiButtonsListedInTheFeedbackTap) {
  Engine::Button& start = scene.CreateNode("Start").AddComponent<Engine::Button>();
  Engine::Button& other = scene.CreateNode("Other").AddComponent<Engine::Button>();
  // The list is changed while the feedback is off, so switching it on hooks up the new buttons.
  feedback->GetNode().SetActive(false);
  feedback->SetButtons({&start});
  feedback->GetNode().SetActive(true);
  start.onClick.Raise();
  other.onClick.Raise();
  // The unlisted button was pressed too, so a single click shows that the list is respected.
  EXPECT_EQ(Played(), std::vector<std::string>{"click"});
  EXPECT_EQ(haptics.ImpactCount(ImpactStyle::Light), 1);
  feedback->GetNode().SetActive(false);
  start.onClick.Raise();
  EXPECT_EQ(Played().size(), 1u);
}

TEST_F(GameFeedbackTest, ACrashRaisesDustAtTheRobberThatGoesBackToThePool) {
  // The fixture has neither a pool nor an effects node, and the crashes in the other tests play
  // their sound without them. Both are added here for the dust.
  Pool::PoolManager& pool = scene.CreateNode("Pool").AddComponent<Pool::PoolManager>();
  pool.SetComponentRegistry(registry);
  Node& effects = scene.CreateNode("Effects");
  loop.Run(1);
  // The crash event carries no position, so the dust has to take its place from the mover.
  mover->GetNode().SetPosition({1.5f, 12.0f, -0.6f});
  Gameplay::Character::MoveState::OnBreak.Raise();
  ASSERT_EQ(effects.ChildCount(), 1u);
  Node& dust = *effects.Child(0);
  EXPECT_EQ(dust.Name(), "DustEffect");
  EXPECT_TRUE(dust.ActiveInHierarchy());
  EXPECT_EQ(dust.Position(), glm::vec3(1.5f, 12.0f, -0.6f));
  Wait(1.3f);  // its particle system lasts 1.2 s
  EXPECT_FALSE(dust.ActiveSelf());
  EXPECT_EQ(pool.IdleCount("DustEffect"), 1u);
}

// An interval of 0.1 s would allow ten pulses a second, far above the four the feedback keeps to,
// so the prefab must be refused while it loads.
TEST_F(GameFeedbackTest, BadTuningIsRejectedWithFileAndPath) {
  const std::filesystem::path root = folder / "assets";
  std::filesystem::create_directories(root / "prefabs");
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // load reads it.
  std::ofstream(root / "prefabs/fast.json")
      << R"({ "name": "F", "components": [ { "type": "GameFeedback", "hapticInterval": 0.1 } ] })";
  // A second database rooted in the test's folder reads the broken prefab from a real file while
  // sharing the component registry.
  Assets::AssetDatabase other(root, &registry);
  try {
    other.Load<Assets::Prefab>("prefabs/fast");
    ADD_FAILURE() << "expected an AssetError";
  } catch (const Assets::AssetError& error) {
    EXPECT_NE(std::string(error.what()).find("prefabs/fast.json"), std::string::npos) << error.what();
    // The path counts components from 0 and ends in the field, which points straight at the wrong
    // value.
    EXPECT_NE(std::string(error.what()).find("/components/0/hapticInterval"), std::string::npos)
        << error.what();
  }
}
