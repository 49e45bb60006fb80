#pragma once
// The device's sound output (internal to the audio module): an SDL audio device, 16-bit
// stereo at the asked frequency or whatever the driver grants, whose callback mixes the
// voices (VoiceMixer). Clips are converted to that format on their first play (SDL_AudioCVT)
// and kept until the clip is destroyed; a clip already in it plays from its own samples.
//
// Called from the game's thread only; every change to the voices takes SDL's device lock,
// which the callback runs under.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/audio/VoiceMixer.h"

namespace Engine::Audio {

class AudioClip;

class AudioOutput {
 public:
  // SDL's audio subsystem must be up. Null, with a warning, when no device opens.
  static std::unique_ptr<AudioOutput> Open(int frequency, int bufferFrames, int voiceCount);
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  int Frequency() const { return _frequency; }

  // The clip in the output's format, converted on its first play (its samples made then if
  // they are still to come). Null, with an error, if it cannot be converted. Valid until the
  // next call.
  const MixerSound* SoundFor(const AudioClip& clip);

  void Start(int voice, const MixerSound& sound, bool loop, float gain);
  void Halt(int voice);
  bool Playing(int voice) const;
  void SetGain(int voice, float gain);
  // Voice i's gain is gains[i].
  void SetGains(std::span<const float> gains);
  void SetPaused(bool paused);

 private:
  struct Converted {
    std::uint64_t clipId = 0;
    std::weak_ptr<const void> life;  // the clip's LifeToken
    MixerSound sound;
  };

  explicit AudioOutput(int voiceCount) : _voices(voiceCount) {}
  static void Fill(void* output, std::uint8_t* stream, int bytes);
  // Clips that were destroyed: their voices are halted and their samples let go.
  void PurgeDeadClips();

  std::uint32_t _device = 0;  // SDL_AudioDeviceID
  int _frequency = 0;
  VoiceMixer _voices;
  std::vector<Converted> _converted;
};

}  // namespace Engine::Audio
