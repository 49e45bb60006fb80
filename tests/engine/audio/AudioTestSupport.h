#pragma once
// Small clips and mixers for the audio tests.
#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"

namespace AudioTest {

// A mono sine of `seconds` at 22.05 kHz (a rate the device must convert).
inline Engine::Audio::AudioClip Tone(std::string name, float seconds, float hz = 440.0f) {
  const int rate = 22050;
  std::vector<float> samples(std::size_t(seconds * rate));
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = 0.5f * std::sin(6.2831853f * hz * float(i) / rate);
  return Engine::Audio::AudioClip(std::move(name), rate, 1, std::move(samples));
}

// Master -> Sound, Master -> Music, with the game's two parameters.
inline void BuildGameMixer(Engine::Audio::AudioMixer& mixer) {
  mixer.AddGroup("Master");
  mixer.AddGroup("Sound", "Master");
  mixer.AddGroup("Music", "Master");
  mixer.ExposeParameter("SoundVolume", "Sound");
  mixer.ExposeParameter("MusicVolume", "Music");
}

}  // namespace AudioTest
