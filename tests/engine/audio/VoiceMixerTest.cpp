// The output's mixing arithmetic, without a device: what the audio callback writes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "engine/audio/VoiceMixer.h"
#include "support/AllocationCounter.h"

using namespace Engine::Audio;

namespace {

using Frames = std::vector<std::int16_t>;  // interleaved stereo

// A sound of stereo frames made by `sample(frame, channel)`.
template <typename F>
MixerSound Sound(std::size_t frames, F sample) {
  auto pcm = std::make_shared<Frames>(frames * 2);
  for (std::size_t f = 0; f < frames; ++f) {
    (*pcm)[2 * f] = std::int16_t(sample(f, 0));
    (*pcm)[2 * f + 1] = std::int16_t(sample(f, 1));
  }
  // The data pointer is taken before pcm is moved from, since pcm is null afterwards. Moving the
  // shared_ptr leaves the samples where they are, and the owner in the returned sound keeps them
  // alive.
  const std::int16_t* data = pcm->data();
  return {std::move(pcm), data, frames};
}

MixerSound Constant(std::size_t frames, int value) {
  return Sound(frames, [value](std::size_t, int) { return value; });
}

// Left = frame number, right = its negative: any skipped, repeated or shifted frame shows.
MixerSound Ramp(std::size_t frames) {
  // Frame numbers have to fit in 16 bits, so a ramp longer than 32768 frames would wrap.
  return Sound(frames, [](std::size_t f, int channel) { return channel == 0 ? int(f) : -int(f); });
}

Frames Mix(VoiceMixer& mixer, std::size_t frames) {
  // Because the fill is not zero, a mixer that adds to the buffer or leaves silent frames
  // unwritten is caught.
  Frames out(frames * 2, 12345);  // whatever the device's buffer held before
  mixer.Mix(out.data(), frames);
  return out;
}

}  // namespace

TEST(VoiceMixerTest, VoicesSumInThirtyTwoBitsAndClampOnce) {
  struct Case {
    const char* what;
    std::vector<int> voices;  // a constant sample per voice
    int expected;
  };
  const Case cases[] = {
      {"two voices add", {1000, -250}, 750},
      {"loud voices clip high", {20000, 20000}, 32767},
      {"and low", {-20000, -20000}, -32768},
      // Clamped after each voice, this would read 32767 - 30000 = 2767.
      {"only the sum is clamped", {30000, 30000, -30000}, 30000},
      {"nothing playing is silence", {}, 0},
  };
  for (const Case& c : cases) {
    VoiceMixer mixer(4);
    for (std::size_t i = 0; i < c.voices.size(); ++i)
      mixer.Start(int(i), Constant(64, c.voices[i]), false, VoiceMixer::kMaxVolume);
    // Only 8 of the 64 frames are mixed, so no voice ends and the sum is the same throughout.
    for (std::int16_t s : Mix(mixer, 8)) ASSERT_EQ(s, c.expected) << c.what;
  }
}

TEST(VoiceMixerTest, ALoopingVoiceWrapsWithoutAGapWhateverTheBufferSizes) {
  const std::size_t length = 10;
  VoiceMixer mixer(2);
  mixer.Start(1, Ramp(length), true, VoiceMixer::kMaxVolume);
  // Buffers shorter, longer and many times longer than the sound, and past the mixer's own
  // block size.
  Frames heard;
  // 3 + 7 ends a buffer exactly on the sound's last frame. The sizes total 400 frames, 40 whole
  // passes, so the position ends at 0.
  for (std::size_t frames : {3, 7, 25, 1, 300, 64}) {
    const Frames out = Mix(mixer, frames);
    heard.insert(heard.end(), out.begin(), out.end());
  }
  for (std::size_t f = 0; f < heard.size() / 2; ++f) {
    ASSERT_EQ(heard[2 * f], std::int16_t(f % length)) << "frame " << f;
    ASSERT_EQ(heard[2 * f + 1], -std::int16_t(f % length)) << "frame " << f;
  }
  EXPECT_TRUE(mixer.IsPlaying(1));
  EXPECT_EQ(mixer.Position(1), heard.size() / 2 % length);
}

TEST(VoiceMixerTest, AOneShotEndsWithItsSoundAndFreesItsVoice) {
  VoiceMixer mixer(1);
  const MixerSound sound = Ramp(10);
  mixer.Start(0, sound, false, VoiceMixer::kMaxVolume);
  const Frames out = Mix(mixer, 16);
  for (std::size_t f = 0; f < 16; ++f) EXPECT_EQ(out[2 * f], f < 10 ? std::int16_t(f) : 0) << "frame " << f;
  EXPECT_FALSE(mixer.IsPlaying(0));
  for (std::int16_t s : Mix(mixer, 8)) EXPECT_EQ(s, 0);

  // Ending exactly at a buffer's end counts as ended too, and the voice plays again from
  // the start.
  mixer.Start(0, sound, false, VoiceMixer::kMaxVolume);
  // Exactly the sound's 10 frames, with none left over for a later call to discover the end.
  Mix(mixer, 10);
  EXPECT_FALSE(mixer.IsPlaying(0));
  mixer.Start(0, sound, false, VoiceMixer::kMaxVolume);
  // Index 2 is the left sample of frame 1, which a ramp played from its start makes 1.
  EXPECT_EQ(Mix(mixer, 2)[2], 1);

  // Nothing to play leaves the voice free.
  mixer.Start(0, MixerSound{}, true, VoiceMixer::kMaxVolume);
  // Looping is asked for on purpose: a loop of no frames could never advance.
  EXPECT_FALSE(mixer.IsPlaying(0));
}

TEST(VoiceMixerTest, VolumeScalesTowardZeroAndSilenceStillKeepsTime) {
  VoiceMixer mixer(2);
  const MixerSound sound = Sound(4, [](std::size_t f, int) {
    return std::vector<int>{-3, 3, 32767, -32768}[f];
  });
  // Halving -3 gives -1.5, which becomes -1; an arithmetic shift would give -2.
  mixer.Start(0, sound, true, VoiceMixer::kMaxVolume / 2);
  const Frames half = Mix(mixer, 4);
  EXPECT_EQ(half, (Frames{-1, -1, 1, 1, 16383, 16383, -16384, -16384}));

  mixer.SetVolume(0, 0);
  // The four frames above brought the loop back to 0, so three silent ones leave it at 3, where
  // the sample is -32768.
  for (std::int16_t s : Mix(mixer, 3)) EXPECT_EQ(s, 0);
  EXPECT_TRUE(mixer.IsPlaying(0));
  EXPECT_EQ(mixer.Position(0), 3u) << "a silent voice moves on with the others";
  mixer.SetVolume(0, VoiceMixer::kMaxVolume);
  EXPECT_EQ(Mix(mixer, 1)[0], -32768);

  // Gains map to volume steps as they always have: round(gain x 128), within [0, 128].
  struct Gain {
    float gain;
    int volume;
  };
  // 0.3 x 128 = 38.4 rounds to 38. Infinity and NaN need handling before the conversion, as
  // turning either into an int is undefined.
  for (const Gain& g :
       {Gain{1.0f, 128}, Gain{0.5f, 64}, Gain{0.3f, 38}, Gain{0.0f, 0}, Gain{0.002f, 0}, Gain{-1.0f, 0},
        Gain{4.0f, 128}, Gain{std::numeric_limits<float>::infinity(), 128}, Gain{std::nanf(""), 0}})
    EXPECT_EQ(VoiceMixer::VolumeOf(g.gain), g.volume) << g.gain;
}

TEST(VoiceMixerTest, PauseHoldsEveryVoiceWhereItIs) {
  VoiceMixer mixer(2);
  mixer.Start(0, Ramp(100), false, VoiceMixer::kMaxVolume);
  mixer.Start(1, Constant(100, 0), true, VoiceMixer::kMaxVolume);
  Mix(mixer, 5);
  mixer.SetPaused(true);
  // Far more than the 95 frames voice 0 has left, so it would end if time still passed.
  for (std::int16_t s : Mix(mixer, 500)) ASSERT_EQ(s, 0);
  EXPECT_TRUE(mixer.IsPlaying(0));
  EXPECT_EQ(mixer.Position(0), 5u);
  EXPECT_EQ(mixer.Position(1), 5u);
  mixer.SetPaused(false);
  EXPECT_EQ(Mix(mixer, 1)[0], 5) << "resumes on the frame after the last one heard";
}

TEST(VoiceMixerTest, HaltingLetsGoOfTheSoundAndHaltSoundFindsEveryVoiceOfIt) {
  VoiceMixer mixer(3);
  MixerSound shared = Constant(50, 100);
  // A weak_ptr watches the samples without keeping them alive.
  const std::weak_ptr<const void> owner = shared.owner;
  mixer.Start(0, shared, true, VoiceMixer::kMaxVolume);
  mixer.Start(1, shared, false, VoiceMixer::kMaxVolume);
  mixer.Start(2, Constant(50, 7), true, VoiceMixer::kMaxVolume);
  // The test's own reference has to go, or the sound could not expire when the voices let go.
  shared = {};
  // 100 + 100 + 7, so all three voices are heard.
  EXPECT_EQ(Mix(mixer, 1)[0], 207);

  // The sound is matched by its owner's address. The temporary from lock() keeps it alive during
  // the call and is gone before the next line checks.
  mixer.HaltSound(owner.lock().get());
  EXPECT_TRUE(owner.expired()) << "no voice holds the sound any more";
  EXPECT_FALSE(mixer.IsPlaying(0));
  EXPECT_FALSE(mixer.IsPlaying(1));
  EXPECT_TRUE(mixer.IsPlaying(2));
  mixer.Halt(2);
  for (std::int16_t s : Mix(mixer, 4)) EXPECT_EQ(s, 0);
}

TEST(VoiceMixerTest, MixingAllocatesNothing) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the allocation counter is compiled out under ASan";
#else
  VoiceMixer mixer(32);
  const MixerSound sound = Ramp(300);
  // Even voices loop and odd ones end inside the first buffer, at full, half and third volume, so
  // wrapping, ending and scaling are all covered.
  for (int i = 0; i < 32; ++i) mixer.Start(i, sound, i % 2 == 0, VoiceMixer::kMaxVolume / (1 + i % 3));
  Frames out(1024 * 2);
  ::Test::AllocationCounter counter;
  // Calls the mixer directly, because the Mix helper allocates a vector each time.
  for (int i = 0; i < 20; ++i) mixer.Mix(out.data(), 1024);
  EXPECT_EQ(counter.Count(), 0u);
#endif
}
