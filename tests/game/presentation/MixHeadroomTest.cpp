// The loudest moment of a run, mixed through the shipped mixer: the music bed with a crash, the
// capture sting, a kick, a whoosh, a creak and a coin all starting together. Gains come from
// the real device and mixer (null back end); the samples are summed here as the output would
// sum them. The peak must stay below full scale, or phones clip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/ClipSynthesizer.h"

using namespace Engine::Audio;

namespace {

const std::filesystem::path kAudio = std::filesystem::path(RAPPEL_SOURCE_DIR) / "assets/audio";

struct Voice {
  AudioClip clip;
  float gain;
};

// Peak of the sum over both channels; a mono clip feeds both alike.
float MixedPeak(const std::vector<Voice>& voices) {
  std::size_t frames = 0;
  for (const Voice& voice : voices) frames = std::max(frames, voice.clip.FrameCount());
  float peak = 0.0f;
  for (std::size_t frame = 0; frame < frames; ++frame) {
    float left = 0.0f, right = 0.0f;
    for (const Voice& voice : voices) {
      const AudioClip& clip = voice.clip;
      if (frame >= clip.FrameCount()) continue;
      const auto& samples = clip.Samples();
      const std::size_t i = frame * static_cast<std::size_t>(clip.Channels());
      left += voice.gain * AudioClip::ToFloat(samples[i]);
      right += voice.gain * AudioClip::ToFloat(samples[clip.Channels() == 2 ? i + 1 : i]);
    }
    peak = std::max({peak, std::abs(left), std::abs(right)});
  }
  return peak;
}

}  // namespace

TEST(MixHeadroomTest, MusicAndABurstOfEffectsStayBelowFullScale) {
  AudioDevice device(AudioDeviceOptions{.null = true});
  AudioMixer mixer = AudioMixer::Load((kAudio / "mixer.json").string());
  device.SetMixer(&mixer);
  // Both switches on, as the audio controller leaves them.
  ASSERT_TRUE(mixer.SetFloat("SoundVolume", 0.0f));
  ASSERT_TRUE(mixer.SetFloat("MusicVolume", 0.0f));

  struct Play {
    const char* clip;
    const char* group;
  };
  const Play plays[] = {{"music", "Music"},  {"crash", "Sound"}, {"caught", "Sound"}, {"kick", "Sound"},
                        {"whoosh", "Sound"}, {"creak", "Sound"}, {"coin", "Sound"}};
  std::vector<Voice> voices;
  for (const Play& play : plays) {
    AudioClip clip = ClipSynthesizer::Load(kAudio / (std::string(play.clip) + ".json"));
    const VoiceHandle handle = device.Play(clip, play.group, 1.0f, false, true);
    ASSERT_TRUE(device.IsPlaying(handle)) << play.clip;
    voices.push_back({clip, device.VoiceGain(handle)});
  }
  const float peak = MixedPeak(voices);
  EXPECT_LT(peak, 1.0f);
  // Not silenced into safety either: the moment is meant to be loud.
  EXPECT_GT(peak, 0.5f);
  RecordProperty("peak", std::to_string(peak));
}

TEST(MixHeadroomTest, EveryEffectIsHeardAboveTheMusic) {
  AudioMixer mixer = AudioMixer::Load((kAudio / "mixer.json").string());
  mixer.SetFloat("SoundVolume", 0.0f);
  mixer.SetFloat("MusicVolume", 0.0f);
  auto peakOf = [](const AudioClip& clip) {
    float peak = 0.0f;
    for (float sample : clip.FloatSamples()) peak = std::max(peak, std::abs(sample));
    return peak;
  };
  const float music = peakOf(ClipSynthesizer::Load(kAudio / "music.json")) * mixer.GroupGain("Music");
  for (const char* effect : {"whoosh", "creak", "kick", "coin", "caught", "crash", "win", "car", "click"}) {
    SCOPED_TRACE(effect);
    const float peak =
        peakOf(ClipSynthesizer::Load(kAudio / (std::string(effect) + ".json"))) * mixer.GroupGain("Sound");
    EXPECT_GT(peak, music);
  }
}
