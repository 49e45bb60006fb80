// Audio costs: rendering the game's synthesised clips (start-up), a steady-state play on a
// voice, re-applying a volume change to every playing voice, and mixing a device buffer of
// N voices (what the audio callback does).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/ClipSynthesizer.h"
#include "engine/audio/VoiceMixer.h"

using namespace Engine::Audio;

namespace {

// The index into this table is the benchmark argument, so DenseRange(0, 11) below must grow or
// shrink with these twelve names; an argument past the end would read outside the array.
const char* const kSounds[] = {"click", "whoosh", "kick",  "coin",   "siren", "win",
                               "fail",  "music",  "creak", "caught", "crash", "car"};

void BM_SynthesizeShippedSound(benchmark::State& state) {
  const std::string path =
      std::string(RAPPEL_SOURCE_DIR "/assets/audio/") + kSounds[state.range(0)] + ".json";
  // Kept outside the loop so the counters can use the length of the last render after timing ends.
  std::size_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ClipSynthesizer::ClearCache();  // measure the render, not the cache
    state.ResumeTiming();
    AudioClip clip = ClipSynthesizer::Load(path);
    frames = clip.FrameCount();
    benchmark::DoNotOptimize(clip.Samples().data());
  }
  state.SetLabel(kSounds[state.range(0)]);
  state.counters["seconds_of_audio"] = double(frames) / 44100.0;
  // Seconds of audio rendered over all iterations, divided by elapsed time: a 2 s clip rendered 10
  // times in 0.5 s gives 40.
  state.counters["realtime_factor"] =
      benchmark::Counter(double(frames) / 44100.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SynthesizeShippedSound)->DenseRange(0, 11)->Unit(benchmark::kMillisecond);

void BM_SynthesizeAllShippedSounds(benchmark::State& state) {
  for (auto _ : state) {
    // Clearing once per pass is timed here, unlike above, and makes every pass start from an empty
    // cache.
    ClipSynthesizer::ClearCache();
    for (const char* name : kSounds)
      benchmark::DoNotOptimize(
          ClipSynthesizer::Load(std::string(RAPPEL_SOURCE_DIR "/assets/audio/") + name + ".json"));
  }
}
BENCHMARK(BM_SynthesizeAllShippedSounds)->Unit(benchmark::kMillisecond);

void BM_PlayAndStopOneShot(benchmark::State& state) {
  AudioDeviceOptions options;
  // Argument 0 asks for the null back end, 1 for a real device; the label is taken from what the
  // device reports after opening.
  options.null = state.range(0) == 0;
  AudioDevice device(options);
  AudioMixer mixer = AudioMixer::Load(RAPPEL_SOURCE_DIR "/assets/audio/mixer.json");
  device.SetMixer(&mixer);
  const AudioClip clip = ClipSynthesizer::Load(RAPPEL_SOURCE_DIR "/assets/audio/click.json");
  device.Stop(device.Play(clip, "Sound", 1.0f, false));  // first play converts
  for (auto _ : state) device.Stop(device.Play(clip, "Sound", 1.0f, false, true));
  state.SetLabel(device.IsNull() ? "null back end" : "SDL audio device");
}
BENCHMARK(BM_PlayAndStopOneShot)->Arg(0)->Arg(1);

void BM_VolumeChangeWithAllVoicesPlaying(benchmark::State& state) {
  AudioDevice device(AudioDeviceOptions{.null = state.range(0) == 0});
  AudioMixer mixer = AudioMixer::Load(RAPPEL_SOURCE_DIR "/assets/audio/mixer.json");
  device.SetMixer(&mixer);
  const AudioClip clip = ClipSynthesizer::Load(RAPPEL_SOURCE_DIR "/assets/audio/siren.json");
  // Occupies every voice, even indices on "Music" and odd ones on "Sound".
  for (int i = 0; i < AudioDevice::kVoiceCount; ++i) device.Play(clip, i % 2 ? "Sound" : "Music", 1.0f, true);
  float db = 0.0f;
  for (auto _ : state) {
    mixer.SetFloat("SoundVolume", db);
    // Steps through 0, -1, ... -41 and then back to 0, so consecutive iterations always set a
    // different value.
    db = db < -40.0f ? 0.0f : db - 1.0f;
  }
  state.SetLabel(device.IsNull() ? "null back end" : "SDL audio device");
}
BENCHMARK(BM_VolumeChangeWithAllVoicesPlaying)->Arg(0)->Arg(1);

// One callback's work: 1024 stereo frames (21 ms at 48 kHz) of N voices at mixed volumes.
void BM_MixDeviceBuffer(benchmark::State& state) {
  const int voices = int(state.range(0));
  constexpr std::size_t kFrames = 1024;
  auto pcm = std::make_shared<std::vector<std::int16_t>>(48000 * 2);
  // The subtraction wraps in unsigned arithmetic and the cast brings it back to a signed sample
  // from -10000 to 9999: i = 1 gives 7919 - 10000 = -2081.
  for (std::size_t i = 0; i < pcm->size(); ++i) (*pcm)[i] = std::int16_t((i * 7919) % 20000 - 10000);
  VoiceMixer mixer(AudioDevice::kVoiceCount);
  for (int i = 0; i < voices; ++i)
    mixer.Start(i, MixerSound{pcm, pcm->data(), pcm->size() / 2}, true, i % 2 ? VoiceMixer::kMaxVolume : 77);
  std::vector<std::int16_t> out(kFrames * 2);
  for (auto _ : state) {
    mixer.Mix(out.data(), kFrames);
    benchmark::DoNotOptimize(out.data());
  }
  // Each iteration yields 1024 / 48000 s, about 21.3 ms of audio, so a factor of 1 would only just
  // keep up with playback.
  state.counters["realtime_factor"] =
      benchmark::Counter(double(kFrames) / 48000.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
// The argument also sets the highest voice index started, so it must not exceed kVoiceCount.
BENCHMARK(BM_MixDeviceBuffer)->Arg(1)->Arg(4)->Arg(AudioDevice::kVoiceCount);

}  // namespace
BENCHMARK_MAIN();
