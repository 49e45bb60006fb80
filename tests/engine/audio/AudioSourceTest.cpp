/*
 * Checks how a sound source on a scene node drives an audio device, from waking and sleeping with
 * its node to playing a clip, overlaying one-shots and stopping them. A source passes its group,
 * volume and loop setting to the device, so the tests read the results from the device's history
 * and its count of playing voices. The null device runs without hardware, and the frame loop moves
 * its clock and carries out deferred node destruction. The last case reverses the usual lifetime
 * and lets the scene outlive the device.
 */
#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/loop/FrameLoop.h"

using namespace Engine;
using namespace Engine::Audio;

namespace {

// The order of the members matters: the scene comes after the device and the clips, so it is
// destroyed before them and its sources never point to a clip or device that has gone.
struct AudioSourceTest : testing::Test {
  AudioDevice device{AudioDeviceOptions{.null = true}};
  AudioMixer mixer;
  AudioClip song = AudioTest::Tone("song", 1.0f);
  AudioClip click = AudioTest::Tone("click", 0.05f);
  Scene scene;
  FrameLoop loop{scene};

  void SetUp() override {
    AudioTest::BuildGameMixer(mixer);
    device.SetMixer(&mixer);
  }

  // A music source as authored: looping on the Music group, playing when it wakes.
  AudioSource& MusicSource(Node& node) {
    auto& source = node.AddComponent<AudioSource>(device);
    source.SetOutputGroup("Music");
    source.SetClip(&song);
    source.SetLoop(true);
    source.SetPlayOnAwake(true);
    return source;
  }
};

}  // namespace

TEST_F(AudioSourceTest, PlayOnAwakeStartsWithTheSourceAndInactiveOrDisabledSourcesStop) {
  Node& parent = scene.CreateNode("Audio");
  // The parent sleeps before the source is added, so the clip, group and play-on-awake flag are
  // all set by the time the source wakes.
  parent.SetActive(false);
  Node& node = scene.CreateNode("Music", &parent);
  AudioSource& source = MusicSource(node);
  EXPECT_FALSE(source.IsPlaying());  // asleep under an inactive parent
  EXPECT_EQ(device.PlayingCount(), 0);

  parent.SetActive(true);
  EXPECT_TRUE(source.IsPlaying());
  ASSERT_EQ(device.History().size(), 1u);
  EXPECT_EQ(device.History()[0].group, "Music");
  EXPECT_TRUE(device.History()[0].loop);
  loop.Run(120, 1.0f / 60.0f);  // two seconds: a loop outlives its one-second clip
  EXPECT_TRUE(source.IsPlaying());

  parent.SetActive(false);
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_EQ(device.PlayingCount(), 0);

  parent.SetActive(true);  // woken again: plays again
  EXPECT_TRUE(source.IsPlaying());
  source.SetEnabled(false);
  EXPECT_FALSE(source.IsPlaying());
  source.Play();  // a disabled source plays nothing
  EXPECT_FALSE(source.IsPlaying());
}

TEST_F(AudioSourceTest, OneShotsPlayBesideTheClipOnTheSourcesGroupAndStopWithIt) {
  Node& node = scene.CreateNode("Ui");
  auto& source = node.AddComponent<AudioSource>(device);
  source.SetOutputGroup("Sound");
  source.SetVolume(0.8f);
  source.SetClip(&song);
  source.Play();
  source.PlayOneShot(click, 0.5f);
  source.PlayOneShot(click);

  const auto history = device.History();
  ASSERT_EQ(history.size(), 3u);
  EXPECT_EQ(history[1].clip, "click");
  EXPECT_EQ(history[1].group, "Sound");
  // A one-shot's volume is scaled by the source's: 0.5 * 0.8 = 0.4. The next one gives no scale
  // and gets the source's full 0.8.
  EXPECT_FLOAT_EQ(history[1].volume, 0.4f);
  EXPECT_TRUE(history[1].oneShot);
  EXPECT_FLOAT_EQ(history[2].volume, 0.8f);
  // The clip and two one-shots. The second click does not replace the first, as a second Play
  // would.
  EXPECT_EQ(device.PlayingCount(), 3);

  mixer.SetFloat("SoundVolume", -80.0f);
  EXPECT_EQ(history.size(), 3u);
  source.Stop();
  EXPECT_EQ(device.PlayingCount(), 0);
  EXPECT_FALSE(source.IsPlaying());

  // Many one-shots at once: the source keeps track of its newest few, and Stop ends them.
  for (int i = 0; i < AudioSource::kMaxOneShots + 3; ++i) source.PlayOneShot(click);
  // Three more were started than the source can track, and no time has passed to end them. The
  // count shows that those pushed out were stopped rather than left playing beyond the reach of
  // Stop.
  EXPECT_EQ(device.PlayingCount(), AudioSource::kMaxOneShots);
  node.SetActive(false);
  EXPECT_EQ(device.PlayingCount(), 0);
  source.PlayOneShot(click);  // inactive: nothing
  EXPECT_EQ(device.PlayingCount(), 0);
}

TEST_F(AudioSourceTest, PlayRestartsAndVolumeFollowsTheSource) {
  Node& node = scene.CreateNode("Siren");
  AudioSource& source = MusicSource(node);
  source.Play();
  source.Play();
  EXPECT_EQ(device.PlayingCount(), 1);  // restarted, not doubled
  source.SetVolume(0.25f);
  EXPECT_EQ(device.History().back().clip, "song");
  mixer.SetFloat("MusicVolume", -6.0f);
  // The only playing voice carries the source's volume times the group's gain.
  bool found = false;
  // The source's handle is not at hand, so every slot is tried. Restarting a sound can move its
  // generation on, and with so few plays the values 1 to 3 are enough to find it.
  for (std::uint32_t slot = 0; slot < std::uint32_t(AudioDevice::kVoiceCount); ++slot)
    for (std::uint32_t generation = 1; generation < 4; ++generation)
      if (device.IsPlaying({slot, generation})) {
        // 0.25 * 0.501187 is about 0.1253, so both the later SetVolume and the later group change
        // reached the playing voice.
        EXPECT_NEAR(device.VoiceGain({slot, generation}), 0.25f * 0.501187f, 1e-4f);
        found = true;
      }
  EXPECT_TRUE(found);

  // Without a clip Play does nothing; destroying the node stops what played.
  auto& empty = scene.CreateNode("Empty").AddComponent<AudioSource>(device);
  empty.Play();
  EXPECT_FALSE(empty.IsPlaying());
  scene.Destroy(node);
  // Destroy only marks the node; one frame of the loop carries it out and stops the siren.
  loop.Run(1);
  EXPECT_EQ(device.PlayingCount(), 0);
}

TEST_F(AudioSourceTest, AnUnknownGroupIsReportedOnceAndPlaysUngrouped) {
  auto& source = scene.CreateNode("Typo").AddComponent<AudioSource>(device);
  source.SetOutputGroup("Sounds");
  LogCapture log;
  source.PlayOneShot(click);
  source.PlayOneShot(click);
  // Both one-shots met the unknown name, yet only the first was reported, so a mistyped group does
  // not fill the log.
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "'Sounds'"));
  mixer.SetFloat("SoundVolume", -80.0f);
  // The history shows the group that was used, not the one asked for, so the mixer change above
  // cannot silence these clicks.
  EXPECT_EQ(device.History().back().group, "");
  EXPECT_EQ(device.PlayingCount(), 2);
}

TEST_F(AudioSourceTest, SourcesWithoutADevicePlayThroughTheMainOne) {
  // The fixture's device is the only one alive, which makes it the main one without a call to
  // SetMain.
  ASSERT_EQ(AudioDevice::Main(), &device);
  auto& source = scene.CreateNode("Default").AddComponent<AudioSource>();
  source.PlayOneShot(click);
  ASSERT_EQ(device.History().size(), 1u);
  EXPECT_EQ(device.History()[0].group, "");
}

TEST(AudioSourceLifetimeTest, ASceneThatOutlivesItsDeviceTearsDownQuietly) {
  Scene scene;
  auto device = std::make_unique<AudioDevice>(AudioDeviceOptions{.null = true});
  AudioClip clip = AudioTest::Tone("clip", 1.0f);
  auto& source = scene.CreateNode("Music").AddComponent<AudioSource>(*device);
  source.SetClip(&clip);
  source.Play();
  device.reset();  // the executable's audio goes first
  // The source notices that its device is gone and reads it as null. The two play calls below then
  // have nothing to play on and must simply return.
  EXPECT_EQ(source.Device(), nullptr);
  EXPECT_FALSE(source.IsPlaying());
  source.Play();
  source.PlayOneShot(clip);
  // Flushing the destruction here tears the node down while the clip still exists, since the clip
  // was declared after the scene and would be destroyed before it.
  scene.Destroy(*scene.Find("Music"));
  scene.FlushDestroyed();  // OnDisable and OnDestroy stop nothing, touch nothing
}
