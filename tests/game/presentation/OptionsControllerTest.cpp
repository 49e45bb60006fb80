#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/di/Container.h"
#include "engine/loop/FrameLoop.h"
#include "engine/render/ParticleSystem.h"
#include "engine/services/RecordingHaptics.h"
#include "engine/storage/KeyValueStore.h"
#include "game/foundation/DataSaver.h"
#include "game/foundation/GameClock.h"
#include "game/foundation/GameOptions.h"
#include "game/presentation/AudioController.h"
#include "game/presentation/MotionEffects.h"
#include "game/presentation/OptionsController.h"

using namespace Engine;
using Controllers::AudioController;
using Controllers::OptionsController;
using Engine::Services::ImpactStyle;
using Engine::Services::NotificationType;
using Others::DataSaver;
using Others::GameOptions;
using Others::VibrationLevel;
using Call = Engine::Services::RecordingHaptics::Call;

namespace {

// The audio switches and the options as the container starts them, on a save of their own.
struct OptionsControllerTest : testing::Test {
  std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                 ("rappel-options-" + std::to_string(::getpid()) + "-" +
                                  testing::UnitTest::GetInstance()->current_test_info()->name());
  std::unique_ptr<KeyValueStore> store;
  Services::RecordingHaptics haptics;
  // One launch: what a relaunch builds anew.
  struct Launch {
    Scene scene;
    FrameLoop loop{scene};
    Di::Container container;
  };
  std::unique_ptr<Launch> launch;
  AudioController* audio = nullptr;
  OptionsController* options = nullptr;

  void SetUp() override {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    store = std::make_unique<KeyValueStore>(folder / "save.json");
    DataSaver::SetStore(store.get());
    Others::GameClock::Reset();
  }
  void TearDown() override {
    launch.reset();
    Others::GameClock::Reset();
    DataSaver::SetStore(nullptr);
    std::filesystem::remove_all(folder);
  }
  void Start() {
    launch.reset();
    launch = std::make_unique<Launch>();
    Di::Container& container = launch->container;
    container.BindInstance<Services::RecordingHaptics, Services::Haptics>(haptics);
    container.BindSettings(AudioController::Settings{0.2f});
    Scene& scene = launch->scene;
    Node& node = scene.CreateNode("Audio");
    audio = &node.AddComponent<AudioController>();
    options = &node.AddComponent<OptionsController>();
    container.BindInstance(*audio);
    container.BindInstance(*options);
    container.InjectScene(scene);
    container.InitializeAll();
  }
  std::string StoredOptions() const {
    return DataSaver::Decrypt(store->GetString("Options", "")).value_or("<none>");
  }
};

// A save from before the options has only the audio record's on/off vibration: on is full
// strength, off is off; a stored strength wins over it.
TEST_F(OptionsControllerTest, AnOldSavesVibrationSwitchBecomesItsStrength) {
  struct Case {
    bool tapticOn;
    const char* storedOptions;  // the "Options" record's JSON, or null for none
    VibrationLevel expected;
  };
  const Case cases[] = {
      {true, nullptr, VibrationLevel::Full},
      {false, nullptr, VibrationLevel::Off},
      {true, R"({"GameSpeed":85})", VibrationLevel::Full},  // from before the vibration member
      {true, R"({"Vibration":"light"})", VibrationLevel::Light},
      {false, R"({"GameSpeed":50})", VibrationLevel::Off},  // unreadable: defaults, switch kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.storedOptions ? c.storedOptions : "no options");
    store->SetString("Options", c.storedOptions ? DataSaver::Encrypt(c.storedOptions) : "");
    DataSaver::Save(AudioController::Info(true, c.tapticOn, true));
    Start();
    EXPECT_EQ(options->Options().Vibration, c.expected);
    EXPECT_EQ(audio->VibrationLevel(), c.expected);
  }
}

// The record is stored whole under its own key, as JSON in field order; the audio record
// keeps TapticOn in step with the strength, so an older build reads the right switch.
TEST_F(OptionsControllerTest, ChangesAreSavedUnderTheirOwnKeyAndKeepTheOldSwitchInStep) {
  Start();
  options->SetVibration(VibrationLevel::Off);
  EXPECT_EQ(StoredOptions(),
            R"({"GameSpeed":100,"ReducedMotion":false,"Vibration":"off","TextSize":"normal"})");
  EXPECT_FALSE(DataSaver::Get<AudioController::Info>()->TapticOn);
  options->CycleVibration();  // off -> full
  EXPECT_TRUE(DataSaver::Get<AudioController::Info>()->TapticOn);
  options->CycleVibration();
  EXPECT_EQ(options->Options().Vibration, VibrationLevel::Light);
  EXPECT_TRUE(DataSaver::Get<AudioController::Info>()->TapticOn);
  options->SetGameSpeed(70);
  options->ToggleReducedMotion();
  options->CycleTextSize();
  EXPECT_EQ(StoredOptions(),
            R"({"GameSpeed":70,"ReducedMotion":true,"Vibration":"light","TextSize":"large"})");

  Start();
  EXPECT_EQ(options->Options().GameSpeed, 70);
  EXPECT_TRUE(options->Options().ReducedMotion);
  EXPECT_EQ(options->Options().Text, Others::TextSize::Large);
}

// Light vibration keeps every pulse but makes it a light tap; off plays nothing.
TEST_F(OptionsControllerTest, VibrationStrengthScalesEveryPulse) {
  Start();
  const auto pulses = [&] {
    haptics.Clear();
    audio->TapticImpact(ImpactStyle::Heavy);
    audio->TapticNotification(NotificationType::Error);
    return haptics.Calls();
  };
  EXPECT_EQ(pulses(), (std::vector<Call>{{ImpactStyle::Heavy, {}}, {{}, NotificationType::Error}}));
  options->SetVibration(VibrationLevel::Light);
  EXPECT_EQ(pulses(), (std::vector<Call>{{ImpactStyle::Light, {}}, {ImpactStyle::Light, {}}}));
  options->SetVibration(VibrationLevel::Off);
  EXPECT_TRUE(pulses().empty());
}

// The speed is the clock's time scale, under the pause; an offered speed only, and the desktop's
// --game-speed plays at its own without touching the saved option.
TEST_F(OptionsControllerTest, GameSpeedIsTheTimeScaleAndAnOverrideIsNotSaved) {
  Start();
  options->SetGameSpeed(85);
  EXPECT_EQ(Time::timeScale, 0.85f);
  options->SetGameSpeed(50);
  EXPECT_EQ(options->Options().GameSpeed, 85) << "not an offered speed";
  Others::GameClock::SetPaused(true);
  EXPECT_EQ(Time::timeScale, 0.0f);
  Others::GameClock::SetPaused(false);
  EXPECT_EQ(Time::timeScale, 0.85f);

  options->OverrideGameSpeed(70);
  EXPECT_EQ(Time::timeScale, 0.7f);
  EXPECT_EQ(options->EffectiveGameSpeed(), 70);
  EXPECT_EQ(DataSaver::Get<GameOptions>()->GameSpeed, 85);
}

// Under reduced motion the camera does not shake, the boost draws no speed lines, and every
// effect emits about a third of its particles, never none of a burst.
TEST_F(OptionsControllerTest, ReducedMotionCalmsTheShakeTheTrailAndTheParticles) {
  Start();
  EXPECT_EQ(ParticleSystem::ScaledCount(10), 10);
  EXPECT_TRUE(Presentation::MotionEffects::Current().kickShake);
  options->SetReducedMotion(true);
  EXPECT_TRUE(OptionsController::ReducedMotion());
  EXPECT_FALSE(Presentation::MotionEffects::Current().kickShake) << "no camera shake";
  EXPECT_FALSE(Presentation::MotionEffects::Current().boostTrail) << "no speed lines";
  const std::pair<int, int> cases[] = {{10, 4}, {3, 1}, {1, 1}, {0, 0}, {40, 14}};
  for (const auto& [authored, calmed] : cases)
    EXPECT_EQ(ParticleSystem::ScaledCount(authored), calmed) << authored;
  launch.reset();
  EXPECT_EQ(ParticleSystem::emissionScale, 1.0f) << "the effects are as authored without the options";
  EXPECT_TRUE(Presentation::MotionEffects::Current().kickShake);
}

TEST(GameOptionsTest, StepsThroughTheOfferedSpeedsAndReadsOnlyWhatItWrites) {
  GameOptions options;
  EXPECT_EQ(options.NextSpeed(), 85);
  options.GameSpeed = 85;
  EXPECT_EQ(options.NextSpeed(), 70);
  options.GameSpeed = 70;
  EXPECT_EQ(options.NextSpeed(), 100);
  for (const char* unreadable : {R"({"GameSpeed":"fast"})", R"({"GameSpeed":99})", R"({"ReducedMotion":1})",
                                 R"({"Vibration":"loud"})", R"({"TextSize":2})"})
    EXPECT_FALSE(GameOptions::FromJson(nlohmann::json::parse(unreadable))) << unreadable;
  const auto empty = GameOptions::FromJson(nlohmann::json::object());
  ASSERT_TRUE(empty);
  EXPECT_EQ(*empty, GameOptions());
  EXPECT_FALSE(empty->HasVibration);
}

}  // namespace
