#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "AudioTestSupport.h"

#include "engine/audio/AudioDevice.h"
#include "engine/audio/PendingSamples.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/loop/FrameLoop.h"
#include "support/AllocationCounter.h"

using namespace Engine;
using namespace Engine::Audio;

namespace {

// Members are destroyed in reverse order, so the mixer goes before the device it was set on. That
// depends on the device dropping a mixer that is destroyed, which
// VolumeChangesReachPlayingVoicesAtOnce checks.
struct NullDeviceTest : testing::Test {
  Scene scene;
  FrameLoop loop{scene};  // drives the clock the null back end measures clips by
  AudioDevice device{AudioDeviceOptions{.null = true}};
  AudioMixer mixer;
  AudioClip shortClip = AudioTest::Tone("beep", 0.1f);
  AudioClip music = AudioTest::Tone("music", 0.5f, 220.0f);

  void SetUp() override {
    AudioTest::BuildGameMixer(mixer);
    device.SetMixer(&mixer);
  }
};

}  // namespace

TEST_F(NullDeviceTest, RecordsWhatWouldHavePlayedWithGroupAndVolume) {
  ASSERT_TRUE(device.IsNull());
  mixer.SetFloat("SoundVolume", -6.0f);
  device.Play(shortClip, "Sound", 0.5f, false, true);
  device.Play(music, "Music", 1.0f, true);
  device.Play(shortClip, "", 0.25f, false);

  const auto history = device.History();
  ASSERT_EQ(history.size(), 3u);
  EXPECT_EQ(history[0].clip, "beep");
  EXPECT_EQ(history[0].group, "Sound");
  EXPECT_FLOAT_EQ(history[0].volume, 0.5f);
  // The volume is what the caller asked for, and the gain adds the group: -6 dB is 10^(-6/20) =
  // 0.501187, so 0.5 becomes about 0.2506.
  EXPECT_NEAR(history[0].gain, 0.5f * 0.501187f, 1e-4f);
  EXPECT_TRUE(history[0].oneShot);
  EXPECT_EQ(history[1].group, "Music");
  EXPECT_TRUE(history[1].loop);
  EXPECT_FALSE(history[1].oneShot);
  EXPECT_EQ(history[2].group, "");
  // With no group the mixer has no say, and the gain is the plain volume.
  EXPECT_FLOAT_EQ(history[2].gain, 0.25f);

  device.ClearHistory();
  EXPECT_TRUE(device.History().empty());
}

TEST_F(NullDeviceTest, HistoryKeepsTheNewestWhenFull) {
  for (std::size_t i = 0; i < AudioDevice::kHistoryCapacity + 5; ++i) {
    // One clip object is renamed before each play, so an entry has to hold the name as it was at
    // that moment.
    shortClip.SetName("clip" + std::to_string(i));
    device.Play(shortClip, "Sound", 1.0f, false);
  }
  const auto history = device.History();
  ASSERT_EQ(history.size(), AudioDevice::kHistoryCapacity);
  // The plays are numbered 0 to capacity + 4. The five oldest, clip0 to clip4, have been pushed
  // out, which leaves clip5 in front.
  EXPECT_EQ(history.front().clip, "clip5");
  EXPECT_EQ(history.back().clip, "clip" + std::to_string(AudioDevice::kHistoryCapacity + 4));
}

TEST_F(NullDeviceTest, VolumeChangesReachPlayingVoicesAtOnce) {
  const VoiceHandle song = device.Play(music, "Music", 0.8f, true);
  const VoiceHandle shot = device.Play(shortClip, "Sound", 1.0f, false);
  EXPECT_FLOAT_EQ(device.VoiceGain(song), 0.8f);

  mixer.SetFloat("MusicVolume", -80.0f);
  // -80 dB is exact silence, so an exact comparison with zero holds.
  EXPECT_EQ(device.VoiceGain(song), 0.0f);
  EXPECT_FLOAT_EQ(device.VoiceGain(shot), 1.0f);  // another group is untouched
  mixer.SetFloat("MusicVolume", 0.0f);
  // The voice's own 0.8 is kept apart from the group's gain, so it returns in full when the group
  // does.
  EXPECT_FLOAT_EQ(device.VoiceGain(song), 0.8f);

  device.SetVolume(song, 0.2f);
  EXPECT_FLOAT_EQ(device.VoiceGain(song), 0.2f);

  // A mixer that goes away leaves the sounds at their own volume, ungrouped.
  {
    AudioMixer second;
    AudioTest::BuildGameMixer(second);
    // The song is already playing when the mixer is swapped, so its group has to be looked up in
    // the new one.
    device.SetMixer(&second);
    second.SetFloat("MusicVolume", -80.0f);
    EXPECT_EQ(device.VoiceGain(song), 0.0f);  // the group was found again by name
  }
  // Nobody called SetMixer here: the second mixer's destructor ran at the closing brace, and the
  // device no longer points to it.
  EXPECT_EQ(device.Mixer(), nullptr);
  EXPECT_FLOAT_EQ(device.VoiceGain(song), 0.2f);
}

TEST_F(NullDeviceTest, VoicesEndWithTheirClipUnlessLoopingAndPauseHoldsThem) {
  const VoiceHandle shot = device.Play(shortClip, "Sound", 1.0f, false);
  const VoiceHandle song = device.Play(music, "Music", 1.0f, true);
  // Three frames of 0.02 s make 0.06 s, still inside the 0.1 s clip.
  loop.Run(3, 0.02f);
  EXPECT_TRUE(device.IsPlaying(shot));

  device.SetPaused(true);
  loop.Run(20, 0.02f);  // 0.4 s with the sound held
  EXPECT_TRUE(device.IsPlaying(shot));
  device.SetPaused(false);
  // Another 0.1 s brings the played time to 0.16 s, past the clip's end. Had the pause not held
  // the voice, it would have ended during the 0.4 s above.
  loop.Run(5, 0.02f);
  EXPECT_FALSE(device.IsPlaying(shot));
  // A handle whose voice has ended can still be asked for its gain, and reads as zero.
  EXPECT_EQ(device.VoiceGain(shot), 0.0f);
  EXPECT_TRUE(device.IsPlaying(song));
  EXPECT_EQ(device.PlayingCount(), 1);

  device.Stop(song);
  EXPECT_FALSE(device.IsPlaying(song));
}

TEST_F(NullDeviceTest, StaleHandlesNeverTouchTheVoiceThatReplacedThem) {
  const VoiceHandle first = device.Play(shortClip, "Sound", 1.0f, false);
  device.Stop(first);
  const VoiceHandle second = device.Play(shortClip, "Sound", 1.0f, false);
  // Both handles name the same slot, so the generation they also carry is what tells them apart.
  // Without it the calls on the first handle would stop and mute the second sound.
  ASSERT_EQ(first.slot, second.slot);  // the freed voice is the one reused
  device.Stop(first);
  device.SetVolume(first, 0.0f);
  EXPECT_TRUE(device.IsPlaying(second));
  EXPECT_FLOAT_EQ(device.VoiceGain(second), 1.0f);
  EXPECT_FALSE(device.IsPlaying(VoiceHandle{}));
  EXPECT_FALSE(device.Play(AudioClip(), "Sound", 1.0f, false).IsValid());  // nothing to play
}

TEST_F(NullDeviceTest, WhenEveryVoiceIsBusyTheOldestOneShotMakesWay) {
  std::vector<VoiceHandle> voices;
  const VoiceHandle song = device.Play(music, "Music", 1.0f, true);
  // Counting from 1 leaves room for the song, so these plays take exactly the voices that remain.
  // The loop never runs in this test, so no clip ends by itself and frees one.
  for (int i = 1; i < AudioDevice::kVoiceCount; ++i)
    voices.push_back(device.Play(shortClip, "Sound", 1.0f, false));
  const VoiceHandle extra = device.Play(shortClip, "Sound", 1.0f, false);
  EXPECT_TRUE(extra.IsValid());
  EXPECT_FALSE(device.IsPlaying(voices.front()));  // the oldest one-shot
  EXPECT_TRUE(device.IsPlaying(voices.back()));
  EXPECT_TRUE(device.IsPlaying(song));  // music is never cut for a one-shot

  // All looping: a new sound is dropped, with a warning, rather than stopping a loop.
  device.StopAll();
  for (int i = 0; i < AudioDevice::kVoiceCount; ++i) device.Play(music, "Music", 1.0f, true);
  LogCapture log;
  EXPECT_FALSE(device.Play(shortClip, "Sound", 1.0f, false).IsValid());
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "beep"));
}

TEST_F(NullDeviceTest, PlayingAndStoppingAllocatesNothing) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the allocation counter is compiled out under ASan";
#else
  // One play outside the count takes the first-use allocations, so that the counter sees only the
  // steady state.
  device.Play(shortClip, "Sound", 1.0f, false);  // history strings reach their size
  ::Test::AllocationCounter counter;
  for (int i = 0; i < 100; ++i) {
    const VoiceHandle v = device.Play(shortClip, "Sound", 1.0f, false, true);
    // Group volumes change while the voice is playing, from 0 down to -9 dB, so passing the new
    // gain on must not allocate either.
    mixer.SetFloat("SoundVolume", -float(i % 10));
    device.Stop(v);
  }
  EXPECT_EQ(counter.Count(), 0u);
#endif
}

TEST(SdlAudioDeviceTest, PlaysThroughAnSdlDeviceWhenADriverIsThere) {
  // The tests run with SDL's dummy audio driver: a real device and mixer, no speakers.
  Scene scene;
  FrameLoop loop(scene);
  LogCapture log;
  AudioDevice device;
  if (device.IsNull()) GTEST_SKIP() << "no audio driver here";
  EXPECT_GT(device.OutputFrequency(), 0);
  AudioMixer mixer;
  AudioTest::BuildGameMixer(mixer);
  device.SetMixer(&mixer);

  const AudioClip mono = AudioTest::Tone("mono", 2.0f);
  const AudioClip stereo("stereo", 48000, 2, std::vector<float>(48000 * 2, 0.25f));
  const VoiceHandle a = device.Play(mono, "Sound", 1.0f, false);
  const VoiceHandle b = device.Play(stereo, "Music", 1.0f, true);
  ASSERT_TRUE(a.IsValid());
  ASSERT_TRUE(b.IsValid());
  EXPECT_TRUE(device.IsPlaying(a));
  EXPECT_TRUE(device.IsPlaying(b));
  EXPECT_TRUE(device.History().empty());  // a real device keeps no history unless asked

  mixer.SetFloat("MusicVolume", -80.0f);
  EXPECT_EQ(device.VoiceGain(b), 0.0f);
  device.SetPaused(true);
  EXPECT_TRUE(device.IsPlaying(a));  // held, not ended
  device.SetPaused(false);
  device.Stop(a);
  EXPECT_FALSE(device.IsPlaying(a));
  EXPECT_TRUE(device.IsPlaying(b));

  // A clip destroyed while its sound plays: the device keeps its own copy until it is done.
  {
    const AudioClip temporary = AudioTest::Tone("temporary", 1.0f);
    device.Play(temporary, "Sound", 1.0f, false);
  }
  const AudioClip next = AudioTest::Tone("next", 0.5f);
  EXPECT_TRUE(device.Play(next, "Sound", 1.0f, false).IsValid());
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

// The device's own callback moves the voices on (the dummy driver consumes sound at the pace
// of a real one): a one-shot ends and frees its voice, a loop plays on, a pause holds both.
TEST(SdlAudioDeviceTest, TheOutputPlaysOneShotsToTheirEndUnlessPaused) {
  AudioDevice device(AudioDeviceOptions{.bufferFrames = 256});
  if (device.IsNull()) GTEST_SKIP() << "no audio driver here";
  const AudioClip shotClip = AudioTest::Tone("shot", 0.05f);
  const AudioClip loopClip = AudioTest::Tone("loop", 0.05f, 220.0f);
  // Waits up to `seconds` (far more than any of these sounds lasts) for the shot to end.
  auto shotEnds = [&](VoiceHandle shot, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (device.IsPlaying(shot) && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return !device.IsPlaying(shot);
  };

  const VoiceHandle loop = device.Play(loopClip, "", 1.0f, true);
  const VoiceHandle shot = device.Play(shotClip, "", 1.0f, false);
  EXPECT_TRUE(shotEnds(shot, 5.0)) << "the callback never reached the end of the one-shot";
  EXPECT_TRUE(device.IsPlaying(loop)) << "a loop plays on past its clip's end";
  EXPECT_EQ(device.PlayingCount(), 1);

  device.SetPaused(true);
  const VoiceHandle held = device.Play(shotClip, "", 1.0f, false);
  EXPECT_FALSE(shotEnds(held, 0.3)) << "a paused output moved on";
  device.SetPaused(false);
  EXPECT_TRUE(shotEnds(held, 5.0));
  EXPECT_TRUE(device.IsPlaying(loop));
}

// A long clip still rendering (the music at start-up) is not waited for: its voice starts
// once the samples are there. A short one (an effect) is made on the spot, so it is on time.
TEST(SdlAudioDeviceTest, ClipsPlayedBeforeTheirSamplesAreReady) {
  AudioDevice device;
  if (device.IsNull()) GTEST_SKIP() << "no audio driver here";
  const int rate = 22050;
  auto pendingTone = [&](float seconds) {
    const std::size_t count = std::size_t(seconds * rate);
    return std::make_shared<PendingSamples>(count, [count] { return AudioClip::Samples16(count, 3277); });
  };
  auto musicSamples = pendingTone(AudioDevice::kLongestWait + 1.0f);
  auto clickSamples = pendingTone(0.1f);
  AudioClip music("music", rate, 1, musicSamples);
  const AudioClip click("click", rate, 1, clickSamples);

  const VoiceHandle loop = device.Play(music, "", 1.0f, true);
  EXPECT_TRUE(device.IsPlaying(loop));
  EXPECT_TRUE(device.IsWaitingToStart(loop));
  EXPECT_FALSE(musicSamples->IsReady()) << "Play did not wait for the music";
  device.Update();
  EXPECT_TRUE(device.IsWaitingToStart(loop)) << "still rendering";

  const VoiceHandle shot = device.Play(click, "", 1.0f, false);
  EXPECT_TRUE(clickSamples->IsReady()) << "the click was made when it was played";
  EXPECT_FALSE(device.IsWaitingToStart(shot));
  EXPECT_TRUE(device.IsPlaying(shot));

  musicSamples->MakeIfNobodyHas();
  device.Update();
  EXPECT_FALSE(device.IsWaitingToStart(loop)) << "the music started once ready";
  EXPECT_TRUE(device.IsPlaying(loop));
  EXPECT_EQ(device.PlayingCount(), 2);
  device.Stop(shot);
  device.Stop(loop);

  // Stopped, or its clip gone, while waiting: it never starts.
  auto stopped = pendingTone(AudioDevice::kLongestWait + 1.0f);
  const AudioClip stoppedClip("stopped", rate, 1, stopped);
  device.Stop(device.Play(stoppedClip, "", 1.0f, true));
  VoiceHandle orphan;
  auto gone = pendingTone(AudioDevice::kLongestWait + 1.0f);
  {
    const AudioClip goneClip("gone", rate, 1, gone);
    orphan = device.Play(goneClip, "", 1.0f, true);
  }
  stopped->MakeIfNobodyHas();
  gone->MakeIfNobodyHas();
  device.Update();
  EXPECT_FALSE(device.IsPlaying(orphan));
  EXPECT_EQ(device.PlayingCount(), 0);
}

// Start-up does not wait for the audio driver: a device made to open later takes plays at
// once and starts them when its output opens, or plays them silently if none does.
TEST(SdlAudioDeviceTest, AnOutputOpenedLaterStartsWhatWasPlayedBefore) {
  const AudioClip music = AudioTest::Tone("music", 0.5f);
  struct Case {
    const char* driver;  // SDL_AUDIODRIVER for the open
    bool opens;
  };
  for (const Case& c : {Case{"dummy", true}, Case{"no-such-driver", false}}) {
    setenv("SDL_AUDIODRIVER", c.driver, 1);
    AudioDevice device(AudioDeviceOptions{.openLater = true});
    EXPECT_FALSE(device.IsNull()) << c.driver;
    const VoiceHandle voice = device.Play(music, "", 1.0f, true);
    EXPECT_TRUE(device.IsPlaying(voice));
    EXPECT_TRUE(device.IsWaitingToStart(voice));
    device.Update();
    EXPECT_TRUE(device.IsWaitingToStart(voice)) << "nothing opens before OpenOutput";
    LogCapture log;
    device.OpenOutput();
    EXPECT_EQ(device.IsNull(), !c.opens) << c.driver;
    EXPECT_TRUE(device.IsPlaying(voice)) << c.driver;
    EXPECT_FALSE(device.IsWaitingToStart(voice)) << c.driver;
    EXPECT_EQ(log.Count(LogLevel::Warning), c.opens ? 0 : 1) << c.driver;
    device.Stop(voice);
    EXPECT_FALSE(device.IsPlaying(voice));
  }
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

TEST(SdlAudioDeviceTest, ReplayingAConvertedClipAllocatesNothing) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the allocation counter is compiled out under ASan";
#else
  AudioDevice device;
  if (device.IsNull()) GTEST_SKIP() << "no audio driver here";
  const AudioClip clip = AudioTest::Tone("clip", 0.5f);
  device.Stop(device.Play(clip, "", 1.0f, false));  // converted here, once
  ::Test::AllocationCounter counter;
  // Each sound is stopped at once, so a voice is free for every round and the same converted
  // samples can be used again.
  for (int i = 0; i < 50; ++i) device.Stop(device.Play(clip, "", 1.0f, false));
  EXPECT_EQ(counter.Count(), 0u);
#endif
}

TEST(AudioDeviceTest, MainIsTheFirstDeviceUntilItGoes) {
  // The main device is shared by the whole process, so this also requires that no earlier test
  // left one behind.
  ASSERT_EQ(AudioDevice::Main(), nullptr);
  {
    AudioDevice first(AudioDeviceOptions{.null = true});
    // A later device does not take over by being created; SetMain has to be called for that.
    AudioDevice second(AudioDeviceOptions{.null = true});
    EXPECT_EQ(AudioDevice::Main(), &first);
    AudioDevice::SetMain(&second);
    EXPECT_EQ(AudioDevice::Main(), &second);
  }
  // The second device is destroyed first, while it is the main one. Once both are gone no pointer
  // to either may remain.
  EXPECT_EQ(AudioDevice::Main(), nullptr);
}

// A clip already in the output's format (16-bit stereo at its rate) plays from its own
// samples; any other is converted once into a copy of the device's. Either way the device
// lets go once the clip is gone.
TEST(SdlAudioDeviceTest, AClipInTheOutputsFormatPlaysWithoutACopy) {
  AudioDevice device;
  if (device.IsNull()) GTEST_SKIP() << "no audio driver here";
  const int rate = device.OutputFrequency();
  struct Case {
    const char* what;
    int rate, channels;
    bool shared;
  };
  for (const Case& c : {Case{"output format", rate, 2, true}, Case{"mono", rate, 1, false},
                        Case{"another rate", rate / 2, 2, false}}) {
    auto clip = std::make_unique<AudioClip>(c.what, c.rate, c.channels,
                                            AudioClip::Samples16(std::size_t(rate / 10 * c.channels), 1000));
    const std::weak_ptr<const AudioClip::Samples16> samples = clip->SharedSamples();
    const VoiceHandle voice = device.Play(*clip, "", 1.0f, true);
    EXPECT_TRUE(device.IsPlaying(voice)) << c.what;
    // Shared: held by the clip, the device's record of it and the voice playing it.
    EXPECT_EQ(samples.use_count(), c.shared ? 3 : 1) << c.what;
    clip.reset();
    // The next conversion drops what belonged to clips that are gone.
    const AudioClip next = AudioTest::Tone("next", 0.1f);
    device.Play(next, "", 1.0f, false);
    EXPECT_TRUE(samples.expired()) << c.what;
    EXPECT_FALSE(device.IsPlaying(voice)) << c.what << ": its sound went with it";
    device.StopAll();
  }
}
