#include "engine/audio/AudioOutput.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <SDL.h>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

namespace Engine::Audio {

namespace {

// Holds SDL's device lock for a scope: the callback cannot run meanwhile.
class DeviceLock {
 public:
  explicit DeviceLock(SDL_AudioDeviceID device) : _device(device) { SDL_LockAudioDevice(_device); }
  ~DeviceLock() { SDL_UnlockAudioDevice(_device); }
  DeviceLock(const DeviceLock&) = delete;
  DeviceLock& operator=(const DeviceLock&) = delete;

 private:
  SDL_AudioDeviceID _device;
};

constexpr std::size_t kFrameBytes = sizeof(std::int16_t) * VoiceMixer::kChannels;

}  // namespace

std::unique_ptr<AudioOutput> AudioOutput::Open(int frequency, int bufferFrames, int voiceCount) {
  auto output = std::unique_ptr<AudioOutput>(new AudioOutput(voiceCount));
  SDL_AudioSpec wanted{};
  wanted.freq = frequency;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = VoiceMixer::kChannels;
  wanted.samples = Uint16(std::clamp(bufferFrames, 64, 32768));
  wanted.callback = &AudioOutput::Fill;
  wanted.userdata = output.get();
  SDL_AudioSpec granted{};
  // Only the rate may differ from what was asked; SDL converts anything else the hardware
  // wants, so the mixer always writes 16-bit stereo.
  output->_device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &granted, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (output->_device == 0) {
    Log::Warning(std::string("Audio: cannot open an audio device, sound is off: ") + SDL_GetError());
    return nullptr;
  }
  output->_frequency = granted.freq;
  SDL_PauseAudioDevice(output->_device, 0);  // opened paused: start calling the mixer
  return output;
}

AudioOutput::~AudioOutput() {
  // Closing waits for the callback to finish: nothing reads the sounds after this.
  if (_device != 0) SDL_CloseAudioDevice(_device);
}

void AudioOutput::Fill(void* output, Uint8* stream, int bytes) {
  static_cast<AudioOutput*>(output)->_voices.Mix(reinterpret_cast<std::int16_t*>(stream),
                                                 std::size_t(bytes) / kFrameBytes);
}

const MixerSound* AudioOutput::SoundFor(const AudioClip& clip) {
  for (const Converted& c : _converted)
    if (c.clipId == clip.Id()) return &c.sound;
  PurgeDeadClips();
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, Uint8(clip.Channels()), clip.SampleRate(), AUDIO_S16SYS,
                        VoiceMixer::kChannels, _frequency) < 0) {
    Log::Error("Audio: cannot convert clip '" + clip.Name() + "': " + SDL_GetError());
    return nullptr;
  }
  const std::shared_ptr<const AudioClip::Samples16>& samples = clip.SharedSamples();
  const std::size_t bytes = samples->size() * sizeof(std::int16_t);
  Converted converted;
  converted.clipId = clip.Id();
  converted.life = clip.LifeToken();
  if (!cvt.needed) {
    converted.sound = {samples, samples->data(), bytes / kFrameBytes};
  } else {
    // Only the converted sound is kept. SDL converts in place in a buffer len_mult times the
    // source; left uninitialised, only the pages its stages write are ever touched.
    const std::size_t workBytes = bytes * std::size_t(std::max(cvt.len_mult, 1)) + 64;
    const std::unique_ptr<Uint8[]> work(new Uint8[workBytes]);
    std::memcpy(work.get(), samples->data(), bytes);
    cvt.buf = work.get();
    cvt.len = int(bytes);
    if (SDL_ConvertAudio(&cvt) != 0) {
      Log::Error("Audio: cannot convert clip '" + clip.Name() + "': " + SDL_GetError());
      return nullptr;
    }
    // Whole frames only, or the mixer would read half a frame past the end.
    const std::size_t frames = std::size_t(cvt.len_cvt) / kFrameBytes;
    auto pcm = std::make_shared<std::vector<std::int16_t>>(frames * VoiceMixer::kChannels);
    std::memcpy(pcm->data(), work.get(), frames * kFrameBytes);
    const std::int16_t* data = pcm->data();
    converted.sound = {std::move(pcm), data, frames};
  }
  _converted.push_back(std::move(converted));
  return &_converted.back().sound;
}

void AudioOutput::PurgeDeadClips() {
  for (auto it = _converted.begin(); it != _converted.end();) {
    if (!it->life.expired()) {
      ++it;
      continue;
    }
    {
      // Their sound may still be finishing.
      DeviceLock lock(_device);
      _voices.HaltSound(it->sound.owner.get());
    }
    it = _converted.erase(it);
  }
}

void AudioOutput::Start(int voice, const MixerSound& sound, bool loop, float gain) {
  DeviceLock lock(_device);
  // With its volume, so the first mixed buffer already has it.
  _voices.Start(voice, sound, loop, VoiceMixer::VolumeOf(gain));
}

void AudioOutput::Halt(int voice) {
  DeviceLock lock(_device);
  _voices.Halt(voice);
}

bool AudioOutput::Playing(int voice) const {
  DeviceLock lock(_device);
  return _voices.IsPlaying(voice);
}

void AudioOutput::SetGain(int voice, float gain) {
  DeviceLock lock(_device);
  _voices.SetVolume(voice, VoiceMixer::VolumeOf(gain));
}

void AudioOutput::SetGains(std::span<const float> gains) {
  DeviceLock lock(_device);
  const int count = std::min(int(gains.size()), _voices.VoiceCount());
  for (int i = 0; i < count; ++i) _voices.SetVolume(i, VoiceMixer::VolumeOf(gains[std::size_t(i)]));
}

void AudioOutput::SetPaused(bool paused) {
  DeviceLock lock(_device);
  _voices.SetPaused(paused);
}

}  // namespace Engine::Audio
