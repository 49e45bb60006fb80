/*
 * Runs the audio controller against a real mixer, a silent device and recorded haptics, and checks
 * what its three switches do. The switches are read from the store at Initialize, applied to the
 * mixer volumes and written back; later toggles do the same and raise OnInfoChanged. Most tests
 * call Start, which builds the controller in the order injection needs, while a few build it by
 * hand to leave out the mixer or the container. The saved state goes through a store that
 * DataSaver holds globally, so the fixture sets it before each test and clears it afterwards.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>

#include <fstream>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/AssetError.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Prefab.h"
#include "engine/audio/AudioAssets.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Scene.h"
#include "engine/di/Container.h"
#include "engine/loop/FrameLoop.h"
#include "engine/services/RecordingHaptics.h"
#include "engine/storage/KeyValueStore.h"
#include "game/GameComponents.h"
#include "game/foundation/DataSaver.h"
#include "game/presentation/AudioController.h"

using namespace Engine;
using Controllers::AudioController;
using Engine::Services::ImpactStyle;
using Engine::Services::NotificationType;
using Engine::Services::RecordingHaptics;
using Info = AudioController::Info;
using Others::DataSaver;

namespace {

constexpr const char* kAllOnHex =
    "7B22536F756E644F6E223A747275652C224D757369634F6E223A747275652C225461707469634F6E223A747275657D";
constexpr const char* kMusicOffHex =
    "7B22536F756E644F6E223A747275652C224D757369634F6E223A66616C73652C225461707469634F6E223A747275657D";

struct AudioControllerTest : testing::Test {
  std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                 ("rappel-audio-" + std::to_string(::getpid()) + "-" +
                                  testing::UnitTest::GetInstance()->current_test_info()->name());
  // Empty until SetUp, because the folder has to be cleared before a store opens its file there.
  std::unique_ptr<KeyValueStore> store;
  // The null device makes no sound but still keeps a history, which is how tests see what was
  // played.
  Audio::AudioDevice device{Audio::AudioDeviceOptions{.null = true}};
  Audio::AudioMixer mixer;
  RecordingHaptics haptics;
  Scene scene;
  FrameLoop loop{scene};
  Di::Container container;
  // The scene owns the controller and the click source; these are plain pointers filled in by
  // Start.
  AudioController* audio = nullptr;
  Audio::AudioSource* click = nullptr;

  void SetUp() override {
    // Clears what an aborted run may have left, so each test begins without saved switches.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    store = std::make_unique<KeyValueStore>(folder / "save.json");
    // DataSaver keeps the bare pointer. TearDown takes it back before the fixture destroys the
    // store.
    DataSaver::SetStore(store.get());
    mixer.AddGroup("Master");
    mixer.AddGroup("Sound", "Master");
    mixer.AddGroup("Music", "Master");
    // The controller's switches are observed through these two parameter names; each drives the
    // group given beside it.
    mixer.ExposeParameter("SoundVolume", "Sound");
    mixer.ExposeParameter("MusicVolume", "Music");
    // Start from volumes neither switch position gives, so every write is visible.
    mixer.SetFloat("SoundVolume", -10);
    mixer.SetFloat("MusicVolume", -10);
    container.BindInstance(mixer);
    // Bound under its interface as well, so the controller's calls end up in the recorder.
    container.BindInstance<RecordingHaptics, Services::Haptics>(haptics);
    // The delay of 0.2 s is what the test of delayed impacts counts against.
    container.BindSettings(AudioController::Settings{0.2f});
  }
  void TearDown() override {
    DataSaver::SetStore(nullptr);
    std::filesystem::remove_all(folder);
  }

  // The controller as the scene and the container set it up at start-up.
  AudioController& Start() {
    // The controller must be in the scene and bound before InjectScene and InitializeAll run.
    // Initialize comes last because it already writes to the injected mixer.
    Node& node = scene.CreateNode("Audio");
    click = &node.AddComponent<Audio::AudioSource>(device);
    audio = &node.AddComponent<AudioController>();
    audio->SetClickSource(click);
    container.BindInstance(*audio);
    container.InjectScene(scene);
    container.InitializeAll<AudioController>();
    return *audio;
  }
  float Volume(const char* name) const {
    // A value no test expects, so a failed read cannot pass for a real volume.
    float db = 1234;
    EXPECT_TRUE(mixer.GetFloat(name, db));
    return db;
  }
  // The fallback text tells a missing entry apart from one that was saved.
  std::string Stored() const { return store->GetString("Info", "<none>"); }
};

}  // namespace

TEST_F(AudioControllerTest, FreshInstallStoresAllOnAndOpensBothVolumes) {
  AudioController& a = Start();
  EXPECT_EQ(AudioController::Instance(), &a);
  EXPECT_EQ(a.GetInfo(), Info(true, true, true));
  EXPECT_EQ(Stored(), kAllOnHex);
  // Both started at -10 in SetUp, so 0 shows that the controller wrote them.
  EXPECT_EQ(Volume("SoundVolume"), 0.0f);
  EXPECT_EQ(Volume("MusicVolume"), 0.0f);
}

TEST_F(AudioControllerTest, StoredMusicOffIsAppliedAndSavedAgain) {
  // Must come before Start, since the switches are read during Initialize.
  store->SetString("Info", kMusicOffHex);
  AudioController& a = Start();
  EXPECT_EQ(a.GetInfo(), Info(true, true, false));  // (sound, vibration, music)
  EXPECT_EQ(Volume("MusicVolume"), -80.0f);
  EXPECT_EQ(Volume("SoundVolume"), 0.0f);
  // Opens the file a second time, which proves that the switches reached the disk and not just the
  // memory of the first store.
  EXPECT_EQ(KeyValueStore(folder / "save.json").GetString("Info", ""), kMusicOffHex);
}

TEST_F(AudioControllerTest, UnreadableStoredSwitchesFallBackToAllOn) {
  // Each text fails at a later stage: an odd number of digits, characters that are not hex digits,
  // readable text that is not JSON, and JSON whose switch has the wrong type.
  const std::string cases[] = {"7B7", "ZZ", DataSaver::Encrypt("not json"),
                               DataSaver::Encrypt(R"({"SoundOn":"no"})")};
  for (const std::string& stored : cases) {
    SCOPED_TRACE(stored);
    store->SetString("Info", stored);
    // A new scene for each case, without the container, so the mixer is set and Initialize called
    // by hand.
    Scene other;
    AudioController& a = other.CreateNode("Audio").AddComponent<AudioController>();
    a.SetMixer(&mixer);
    a.Initialize();
    EXPECT_EQ(a.GetInfo(), Info(true, true, true));
    // The fallback is also saved, so the unreadable text is replaced and the next launch reads a
    // good one.
    EXPECT_EQ(Stored(), kAllOnHex);
  }
}

TEST_F(AudioControllerTest, SwitchesSaveAtOnceAndRaiseTheChange) {
  AudioController& a = Start();
  int raised = 0;
  Info last;
  // Keeps pointers to the test's locals, so the count and the last value are seen outside even if
  // the subscription holds a copy.
  struct Probe {
    int* raised;
    Info* last;
    void operator()(const Info& info) const {
      ++*raised;
      *last = info;
    }
  };
  a.OnInfoChanged.Subscribe(Probe{&raised, &last});

  a.ToggleSound();
  EXPECT_EQ(Volume("SoundVolume"), -80.0f);
  a.UpdateTaptic(false);
  a.ToggleMusic();
  EXPECT_EQ(Volume("MusicVolume"), -80.0f);
  // One event for each of the three calls, whether it toggles a switch or sets it.
  EXPECT_EQ(raised, 3);
  EXPECT_EQ(last, Info(false, false, false));
  // A new launch reads what the toggles saved.
  KeyValueStore next(folder / "save.json");
  DataSaver::SetStore(&next);
  EXPECT_EQ(DataSaver::Get<Info>(), Info(false, false, false));
  // Put back before the local store goes out of scope, as DataSaver would otherwise be left
  // pointing at it.
  DataSaver::SetStore(store.get());

  a.ToggleSound();
  // Switching on again gives full volume, not the -10 the mixer had before the controller started.
  EXPECT_EQ(Volume("SoundVolume"), 0.0f);
}

TEST_F(AudioControllerTest, NoMixerStillSavesSwitches) {
  Scene other;
  AudioController& a = other.CreateNode("Audio").AddComponent<AudioController>();
  a.Initialize();
  a.UpdateSound(false);
  EXPECT_FALSE(DataSaver::Get<Info>()->SoundOn);
  // Still the value from SetUp: the fixture's mixer exists, but this controller was never given
  // it.
  EXPECT_EQ(Volume("SoundVolume"), -10.0f);  // untouched
}

TEST_F(AudioControllerTest, HapticsAreGatedByTheVibrationSwitch) {
  AudioController& a = Start();
  a.TapticImpact(ImpactStyle::Medium);
  a.TapticNotification(NotificationType::Success);
  EXPECT_EQ(haptics.ImpactCount(ImpactStyle::Medium), 1);
  EXPECT_EQ(haptics.NotificationCount(NotificationType::Success), 1);

  haptics.Clear();
  a.UpdateTaptic(false);
  const double before = a.LastTapticTime();
  // Three seconds, far more than the 0.2 s delay, so the delayed impact below is held back by the
  // switch and not by the interval.
  loop.Run(30, 0.1f);
  a.TapticImpact(ImpactStyle::Heavy);
  a.TapticNotification(NotificationType::Error);
  a.DelayedTapticImpact(ImpactStyle::Light);
  EXPECT_TRUE(haptics.Calls().empty());
  // Suppressed calls leave the time of the last impact alone, so they do not push back the next
  // one.
  EXPECT_EQ(a.LastTapticTime(), before);
}

TEST_F(AudioControllerTest, DelayedImpactNeedsStrictlyMoreThanTheDelay) {
  AudioController& a = Start();  // delay 0.2 s; the interval starts at Initialize
  struct Case {
    int framesOfTenthSecond;  // game time since the previous call
    int expectedImpacts;      // in total so far
  };
  const Case cases[] = {
      {1, 0},  // 0.1 s after start-up
      {2, 1},  // 0.3 s after start-up: plays, restarts the interval
      {1, 1},  // 0.1 s later
      {1, 1},  // exactly 0.2 s after the last played one: not strictly more
      {1, 2},  // 0.3 s after it
  };
  for (const Case& c : cases) {
    loop.Run(c.framesOfTenthSecond, 0.1f);
    a.DelayedTapticImpact(ImpactStyle::Light);
    // Refused calls do not restart the interval. The second call plays at 0.3 s; those at 0.4 and
    // 0.5 s are refused and the one at 0.6 s plays, counted from 0.3 and not from 0.5.
    EXPECT_EQ(haptics.ImpactCount(ImpactStyle::Light), c.expectedImpacts);
  }
}

TEST_F(AudioControllerTest, ClipsPlayOnlyWithSoundOn) {
  AudioController& a = Start();
  // 480 samples at 48000 per second are 10 ms of mono sound.
  Audio::AudioClip clip("click", 48000, 1, std::vector<float>(480, 0.5f));
  device.ClearHistory();
  a.PlayClip(clip);
  ASSERT_EQ(device.History().size(), 1u);
  EXPECT_EQ(device.History()[0].clip, "click");
  a.UpdateSound(false);
  a.PlayClip(clip);
  // Still the one entry from before: with sound off the clip does not reach the device at all.
  EXPECT_EQ(device.History().size(), 1u);
}

TEST_F(AudioControllerTest, AuthoredControllerDrivesTheMixerAsset) {
  const auto assets = folder / "assets";
  std::filesystem::create_directories(assets / "audio");
  std::filesystem::create_directories(assets / "prefabs");
  // The real mixer asset is copied in beside a small prefab written for the test, so its group and
  // parameter names are checked against the controller.
  std::filesystem::copy_file(std::filesystem::path(RAPPEL_SOURCE_DIR) / "assets/audio/mixer.json",
                             assets / "audio/mixer.json");
  std::ofstream(assets / "prefabs/audio.json") << R"({ "name": "Audio", "components": [
      { "type": "AudioSource", "outputGroup": "Sound" },
      { "type": "AudioController", "clickSource": "@:AudioSource", "mixer": "audio/mixer" } ] })";
  Assets::ComponentRegistry registry;
  Assets::AssetDatabase database(assets, &registry);
  // The component types must be known before the prefab that uses them is loaded.
  Audio::RegisterAudioAssets(database, registry, device);
  Game::RegisterGameComponents(registry);
  store->SetString("Info", kMusicOffHex);

  Node& node = database.Load<Assets::Prefab>("prefabs/audio")->Instantiate(scene, registry);
  auto* a = node.Get<AudioController>();
  ASSERT_TRUE(a);
  // There is no container here: the mixer comes from the prefab's field, and Initialize is called
  // by hand.
  a->Initialize();
  auto authored = database.Load<Audio::AudioMixer>("audio/mixer");
  // Both start from values other than the expected ones, so a read that wrote nothing would fail
  // below.
  float music = 0, sound = -1;
  ASSERT_TRUE(authored->GetFloat("MusicVolume", music));
  ASSERT_TRUE(authored->GetFloat("SoundVolume", sound));
  EXPECT_EQ(music, -80.0f);
  EXPECT_EQ(sound, 0.0f);
  device.ClearHistory();
  a->PlayClip(Audio::AudioClip("tick", 48000, 1, std::vector<float>(48, 0.1f)));
  ASSERT_EQ(device.History().size(), 1u);
  // The group comes from the AudioSource in the prefab, so the clip went through the authored
  // click source.
  EXPECT_EQ(device.History()[0].group, "Sound");
}

TEST(AudioSettingsTest, ShippedSettingsLoadAndTyposAreReported) {
  // No component registry is given, because settings are plain assets without components.
  Assets::AssetDatabase database(std::filesystem::path(RAPPEL_SOURCE_DIR) / "assets");
  Game::RegisterGameAssetLoaders(database);
  auto settings = database.Load<AudioController::Settings>("settings/audio");
  EXPECT_GT(settings->lightTapticDelay, 0.0f);

  const auto folder =
      std::filesystem::temp_directory_path() / ("rappel-audio-settings-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder / "settings");
  // The key is misspelt on purpose. An unknown key must be an error; if it were skipped, the
  // setting would silently keep its default.
  std::ofstream(folder / "settings/audio.json") << R"({ "lightTapticDelai": 0.2 })";
  Assets::AssetDatabase broken(folder);
  Game::RegisterGameAssetLoaders(broken);
  try {
    broken.Load<AudioController::Settings>("settings/audio");
    ADD_FAILURE() << "expected an AssetError";
  } catch (const Assets::AssetError& error) {
    // The message must name both the file and the key, so an author can find the mistake.
    EXPECT_NE(std::string(error.what()).find("settings/audio.json"), std::string::npos) << error.what();
    EXPECT_NE(std::string(error.what()).find("lightTapticDelai"), std::string::npos) << error.what();
  }
  std::filesystem::remove_all(folder);
}
