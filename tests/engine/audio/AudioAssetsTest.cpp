/*
 * Checks how audio files become playable objects: mixers, clips and audio sources are loaded
 * through an asset database whose audio loaders are tied to one sound device. The fixture
 * registers those loaders before each of its tests. Its device opens no output and keeps a
 * history, so a test can read what would have sounded. Documents passed to SetJson stand in for
 * files, which lets good and broken descriptions sit beside the checks on them. The last test
 * builds its own device and database for each case, because what it varies is the way the output
 * opens.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Prefab.h"
#include "engine/audio/AudioAssets.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/ClipRenderQueue.h"
#include "engine/audio/ClipSynthesizer.h"
#include "engine/core/Scene.h"

using namespace Engine;
using namespace Engine::Audio;

namespace {

// Members are destroyed in reverse order: the scene with its sources goes first, then the database
// and the registry it points to, and the device last. Keep the device on top, since the loaders
// and the sources refer to it.
struct AudioAssetsTest : testing::Test {
  AudioDevice device{AudioDeviceOptions{.null = true}};
  Assets::ComponentRegistry components;
  Assets::AssetDatabase database{RAPPEL_SOURCE_DIR "/assets", &components};
  Scene scene;

  void SetUp() override { RegisterAudioAssets(database, components, device); }

  // The error's file and JSON path, from loading `path` as T.
  template <typename T>
  std::pair<std::string, std::string> ErrorOf(const char* path) {
    // Only an AssetError is turned into a result; any other exception leaves the helper and fails
    // the test.
    try {
      database.Load<T>(path);
    } catch (const Assets::AssetError& e) {
      return {e.File(), e.JsonPath()};
    }
    // No expected value equals this text, so a load that wrongly succeeds shows up in the failed
    // comparison.
    return {"(loaded)", ""};
  }
};

}  // namespace

TEST_F(AudioAssetsTest, GameMixerAndClipsLoadAndTheMixerDrivesTheDevice) {
  const auto mixer = database.Load<AudioMixer>("audio/mixer");
  // Loading the mixer is enough to attach it: the test never calls SetMixer.
  EXPECT_EQ(device.Mixer(), mixer.get());
  EXPECT_TRUE(mixer->SetFloat("SoundVolume", -80.0f));
  for (const char* name : {"click", "whoosh", "kick", "coin", "siren", "win", "fail", "music"}) {
    const auto clip = database.Load<AudioClip>(std::string("audio/") + name);
    EXPECT_EQ(clip->Name(), name);
    EXPECT_FALSE(clip->IsEmpty()) << name;
  }
  EXPECT_EQ(database.Load<AudioClip>("audio/click"), database.Load<AudioClip>("audio/click"));  // cached
}

TEST_F(AudioAssetsTest, AuthoredSourceReadsItsFieldsAndPlaysOnItsGroup) {
  database.Load<AudioMixer>("audio/mixer");
  database.SetJson("prefabs/music", nlohmann::json::parse(R"({
    "name": "Music",
    "components": [ { "type": "AudioSource", "outputGroup": "Music", "clip": "audio/click",
                      "volume": 0.6, "loop": true, "playOnAwake": true } ] })"));
  // No frame is run after this, so playOnAwake has to start the sound during Instantiate for the
  // checks below to hold.
  Node& node = database.Load<Assets::Prefab>("prefabs/music")->Instantiate(scene, components);
  auto* source = node.Get<AudioSource>();
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->OutputGroup(), "Music");
  EXPECT_FLOAT_EQ(source->Volume(), 0.6f);
  EXPECT_TRUE(source->Loop());
  EXPECT_EQ(source->Clip(), database.Load<AudioClip>("audio/click").get());
  EXPECT_TRUE(source->IsPlaying());
  // An assertion rather than an expectation, because the next lines index the first entry.
  ASSERT_EQ(device.History().size(), 1u);
  EXPECT_EQ(device.History()[0].clip, "click");
  EXPECT_EQ(device.History()[0].group, "Music");
}

TEST_F(AudioAssetsTest, WavClipsComeFromTheAssetsFolder) {
  // A WAV beside the descriptions, in a private assets folder.
  const auto root = std::filesystem::temp_directory_path() / "rappel_audio_assets";
  std::filesystem::create_directories(root / "audio");
  {
    // The inner scope closes the stream, so the bytes are on disk before Load reads the file.
    std::ofstream out(root / "audio/tick.wav", std::ios::binary);
    const unsigned char header[] = {'R',  'I',  'F', 'F', 40,   0,    0, 0, 'W', 'A',  'V', 'E',
                                    'f',  'm',  't', ' ', 16,   0,    0, 0, 1,   0,    1,   0,
                                    0x40, 0x1F, 0,   0,   0x80, 0x3E, 0, 0, 2,   0,    16,  0,
                                    'd',  'a',  't', 'a', 4,    0,    0, 0, 0,   0x40, 0,   0xC0};
    out.write(reinterpret_cast<const char*>(header), sizeof header);
  }
  Assets::ComponentRegistry registry;
  // A second database with its own root but the fixture's device. The "wav" paths below are
  // relative to this root, not to the description that names them.
  Assets::AssetDatabase files(root, &registry);
  RegisterAudioAssets(files, registry, device);
  files.SetJson("audio/tick", nlohmann::json::parse(R"({ "wav": "audio/tick.wav" })"));
  files.SetJson("audio/gone", nlohmann::json::parse(R"({ "wav": "audio/gone.wav" })"));
  files.SetJson("audio/outside", nlohmann::json::parse(R"({ "wav": "../secret.wav" })"));
  files.SetJson("audio/extra", nlohmann::json::parse(R"({ "wav": "audio/tick.wav", "volume": 1 })"));

  const auto tick = files.Load<AudioClip>("audio/tick");
  EXPECT_EQ(tick->Name(), "tick");
  EXPECT_EQ(tick->FrameCount(), 2u);
  // Three ways to fail: a file that is not there, a path that climbs out of the root, and a key
  // that does not belong next to "wav", even though that WAV exists.
  for (const char* bad : {"audio/gone", "audio/outside", "audio/extra"}) {
    try {
      files.Load<AudioClip>(bad);
      ADD_FAILURE() << "loaded " << bad;
    } catch (const Assets::AssetError& e) {
      // The error names the file with its extension although the load was asked for without it.
      EXPECT_EQ(e.File(), std::string(bad) + ".json");
      EXPECT_FALSE(e.JsonPath().empty()) << e.what();
    }
  }
  std::filesystem::remove_all(root);
}

TEST_F(AudioAssetsTest, BadAudioDataIsAnAssetErrorWithFileAndPath) {
  database.SetJson("audio/bad_mixer",
                   nlohmann::json::parse(R"({ "groups": [ { "name": "A", "parent": "B" } ] })"));
  database.SetJson("audio/bad_clip",
                   nlohmann::json::parse(R"({ "duration": 1, "layers": [ { "type": "tone" } ] })"));
  database.SetJson("prefabs/bad_source", nlohmann::json::parse(R"({ "name": "S",
      "components": [ { "type": "AudioSource", "clip": "audio/nothing_here" } ] })"));
  database.SetJson("prefabs/bad_volume", nlohmann::json::parse(R"({ "name": "S",
      "components": [ { "type": "AudioSource", "volume": -1 } ] })"));

  // The path leads to the value at fault: group 0 names a parent "B" that is not in the list,
  // hence /groups/0/parent. For the clip below it stops at the layer itself.
  EXPECT_EQ(ErrorOf<AudioMixer>("audio/bad_mixer"),
            (std::pair<std::string, std::string>{"audio/bad_mixer.json", "/groups/0/parent"}));
  EXPECT_EQ(ErrorOf<AudioClip>("audio/bad_clip"),
            (std::pair<std::string, std::string>{"audio/bad_clip.json", "/layers/0"}));
  // Load alone reports a clip that cannot be found; nothing has to be instantiated.
  EXPECT_EQ(ErrorOf<Assets::Prefab>("prefabs/bad_source").second, "/components/0/clip");
  // Load and Instantiate share one try, so the bad volume counts whichever of them reports it.
  const auto volume = [&] {
    try {
      database.Load<Assets::Prefab>("prefabs/bad_volume")->Instantiate(scene, components);
    } catch (const Assets::AssetError& e) {
      return std::string(e.JsonPath());
    }
    return std::string("(loaded)");
  }();
  EXPECT_EQ(volume, "/components/0/volume");
  EXPECT_EQ(device.Mixer(), nullptr);  // the broken mixer was never attached
}

// Sound nobody can hear costs nothing: while the device has no output, loading clips makes
// none of their samples (no synthesis, no disk-cache read), and plays are only recorded. An
// output that opens has them made then, the music played before it included.
TEST(AudioAssetsOutputTest, ClipsAreMadeOnlyOnceAnOutputCanPlayThem) {
  struct Case {
    const char* what;
    AudioDeviceOptions options;
    const char* driver;  // SDL_AUDIODRIVER
    bool made;
  };
  // The first two cases end without an output, one by request and one because no driver has that
  // name; the last two end with one.
  const Case cases[] = {
      {"asked for no sound", {.null = true}, "dummy", false},
      {"no output opens", {.openLater = true}, "no-such-driver", false},
      {"an output opens later", {.openLater = true}, "dummy", true},
      {"an output open from the start", {}, "dummy", true},
  };
  static_assert(AudioDevice::kLongestWait < 2.0f, "the 2 s loop is one the device does not wait for");
  int seed = 0;
  for (const Case& c : cases) {
    // Set before the device is made, since SDL looks at this variable when it opens audio.
    setenv("SDL_AUDIODRIVER", c.driver, 1);
    ClipSynthesizer::ClearCache();
    AudioDevice device(c.options);
    Assets::ComponentRegistry components;
    Assets::AssetDatabase database(RAPPEL_SOURCE_DIR "/assets", &components);
    RegisterAudioAssets(database, components, device);
    // Descriptions of this case alone: nothing rendered by another case can answer for them.
    ++seed;
    // Completes the JSON begun below: case 2 gets duration 0.1 and seed 2 for the effect, duration
    // 2 and seed 2 for the loop. The two share a seed, yet their descriptions still differ.
    const std::string layers = R"(, "layers": [ { "type": "noise" } ] })";
    database.SetJson("audio/effect",
                     nlohmann::json::parse(R"({ "duration": 0.1, "seed": )" + std::to_string(seed) + layers));
    database.SetJson("audio/loop", nlohmann::json::parse(R"({ "duration": 2, "loop": true, "seed": )" +
                                                         std::to_string(seed) + layers));
    const auto effect = database.Load<AudioClip>("audio/effect");
    const auto music = database.Load<AudioClip>("audio/loop");
    const VoiceHandle song = device.Play(*music, "", 1.0f, true);
    // Lets any queued rendering finish first, so a clip that is not ready was never started rather
    // than merely slow.
    ClipRenderQueue::WaitUntilIdle();
    if (c.options.openLater) {
      EXPECT_FALSE(effect->IsReady() || music->IsReady()) << c.what << ": made before the output opened";
      device.OpenOutput();
      ClipRenderQueue::WaitUntilIdle();
    }
    // A voice waiting for its samples is started by Update, so this must come before the checks on
    // the song.
    device.Update();
    EXPECT_EQ(effect->IsReady(), c.made) << c.what;
    EXPECT_EQ(music->IsReady(), c.made) << c.what;
    // The song counts as playing in all four cases, silently where there is no output.
    EXPECT_TRUE(device.IsPlaying(song)) << c.what;
    EXPECT_FALSE(device.IsWaitingToStart(song)) << c.what;
    if (c.options.null) {
      // One entry, because the effect is loaded but not played.
      EXPECT_EQ(device.History().size(), 1u) << c.what;
      // The check above does not stop the test, so an empty history is handled here before
      // indexing.
      EXPECT_EQ(device.History().empty() ? "" : device.History()[0].clip, "loop") << c.what;
    }
  }
  // The variable belongs to the whole process, so it is put back for the tests that run after this
  // one, whatever the last case used.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}
