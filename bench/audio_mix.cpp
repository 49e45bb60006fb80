// Audio costs: rendering the game's synthesised clips (start-up), a steady-state play on a
// voice, and re-applying a volume change to every playing voice.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/ClipSynthesizer.h"

using namespace Engine::Audio;

namespace {

// Clips come from JSON files under the source tree and go through ClipSynthesizer, whose cache
// outlives a single call, so the render benchmarks clear it before loading. The playback
// benchmarks each set up their own device and mixer, and an argument of 0 picks the null back end.
// The order of this array matters: the first benchmark's argument is an index into it.
const char* const kSounds[] = {"click", "whoosh", "kick",  "coin",   "siren", "win",
                               "fail",  "music",  "creak", "caught", "crash", "car"};

void BM_SynthesizeShippedSound(benchmark::State& state) {
  const std::string path =
      std::string(RAPPEL_SOURCE_DIR "/assets/audio/") + kSounds[state.range(0)] + ".json";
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
  // The rate counter divides by measured time: a 2 s clip rendered 10 times in 0.5 s reports 40.
  state.counters["realtime_factor"] =
      benchmark::Counter(double(frames) / 44100.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
// DenseRange includes both ends, so 0 to 11 covers the twelve names; the bound must follow the
// array's size.
BENCHMARK(BM_SynthesizeShippedSound)->DenseRange(0, 11)->Unit(benchmark::kMillisecond);

void BM_SynthesizeAllShippedSounds(benchmark::State& state) {
  for (auto _ : state) {
    ClipSynthesizer::ClearCache();
    for (const char* name : kSounds)
      benchmark::DoNotOptimize(
          ClipSynthesizer::Load(std::string(RAPPEL_SOURCE_DIR "/assets/audio/") + name + ".json"));
  }
}
BENCHMARK(BM_SynthesizeAllShippedSounds)->Unit(benchmark::kMillisecond);

void BM_PlayAndStopOneShot(benchmark::State& state) {
  AudioDeviceOptions options;
  options.null = state.range(0) == 0;
  AudioDevice device(options);
  AudioMixer mixer = AudioMixer::Load(RAPPEL_SOURCE_DIR "/assets/audio/mixer.json");
  device.SetMixer(&mixer);
  const AudioClip clip = ClipSynthesizer::Load(RAPPEL_SOURCE_DIR "/assets/audio/click.json");
  device.Stop(device.Play(clip, "Sound", 1.0f, false));  // first play converts
  for (auto _ : state) device.Stop(device.Play(clip, "Sound", 1.0f, false, true));
  // Asks the device, not the argument, so the label names the back end in use.
  state.SetLabel(device.IsNull() ? "null back end" : "SDL2_mixer");
}
BENCHMARK(BM_PlayAndStopOneShot)->Arg(0)->Arg(1);

void BM_VolumeChangeWithAllVoicesPlaying(benchmark::State& state) {
  AudioDevice device(AudioDeviceOptions{.null = state.range(0) == 0});
  AudioMixer mixer = AudioMixer::Load(RAPPEL_SOURCE_DIR "/assets/audio/mixer.json");
  device.SetMixer(&mixer);
  const AudioClip clip = ClipSynthesizer::Load(RAPPEL_SOURCE_DIR "/assets/audio/siren.json");
  // Even voices play on Music and odd ones on Sound, while the loop below changes only
  // SoundVolume.
  for (int i = 0; i < AudioDevice::kVoiceCount; ++i) device.Play(clip, i % 2 ? "Sound" : "Music", 1.0f, true);
  float db = 0.0f;
  for (auto _ : state) {
    mixer.SetFloat("SoundVolume", db);
    // Steps 0, -1, ... -40, -41, then back to 0, so no call repeats the previous value.
    db = db < -40.0f ? 0.0f : db - 1.0f;
  }
  state.SetLabel(device.IsNull() ? "null back end" : "SDL2_mixer");
}
BENCHMARK(BM_VolumeChangeWithAllVoicesPlaying)->Arg(0)->Arg(1);

}  // namespace
BENCHMARK_MAIN();
