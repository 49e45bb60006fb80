#pragma once
// The output's voices and how they are summed into 16-bit stereo. Each playing voice adds
// its samples, scaled by its volume, into 32-bit sums that are clamped once per sample, so
// loud voices that overlap clip together instead of in the order they were added. A looping
// voice wraps within the buffer being filled (no gap at the seam); a one-shot voice frees
// itself when its sound ends. While paused, Mix writes silence and every voice keeps its
// place.
//
// No locking of its own: the output calls Mix on SDL's audio thread with the device locked,
// and changes voices from the game's thread under the same lock. Mix never allocates, frees,
// locks or logs; what a voice plays is released only by Start, Halt and HaltSound.
//
// Volumes are in steps of 1/kMaxVolume (VolumeOf), a sample s at volume v adding s * v / 128
// rounded toward zero: the curve the game's sounds have always been mixed with.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Engine::Audio {

// A sound in the output's format: `frames` interleaved stereo 16-bit frames at `samples`,
// kept alive by `owner` for as long as a voice may read them.
struct MixerSound {
  std::shared_ptr<const void> owner;
  const std::int16_t* samples = nullptr;
  std::size_t frames = 0;
};

class VoiceMixer {
 public:
  static constexpr int kChannels = 2;
  static constexpr int kMaxVolume = 128;

  // Every voice is made here: nothing is allocated once mixing runs.
  explicit VoiceMixer(int voiceCount);

  int VoiceCount() const { return int(_voices.size()); }

  // Plays `sound` on `voice` from its first frame, replacing whatever the voice played. A
  // sound with no frames leaves the voice free.
  void Start(int voice, MixerSound sound, bool loop, int volume);
  void Halt(int voice);
  // Halts every voice playing what `owner` keeps (a clip that is going away).
  void HaltSound(const void* owner);
  // Still sounding: not halted, and (unless it loops) not past its last frame. A paused voice
  // is still playing.
  bool IsPlaying(int voice) const { return _voices[std::size_t(voice)].playing; }
  void SetVolume(int voice, int volume);
  // The frame the voice plays next, counted from its sound's start.
  std::size_t Position(int voice) const { return _voices[std::size_t(voice)].position; }

  // All voices at once (window focus lost).
  void SetPaused(bool paused) { _paused = paused; }

  // Fills `frames` stereo frames at `out` with the sum of the playing voices.
  void Mix(std::int16_t* out, std::size_t frames);

  // A linear gain (1 = as recorded) as a volume step, clamped to [0, kMaxVolume].
  static int VolumeOf(float gain);

 private:
  struct Voice {
    MixerSound sound;
    std::size_t position = 0;  // frames into the sound
    int volume = kMaxVolume;
    bool loop = false;
    bool playing = false;
  };

  // Adds `frames` frames of `voice` to `sums`, advancing it (and wrapping or ending it).
  static void MixVoice(Voice& voice, std::int32_t* sums, std::size_t frames);

  std::vector<Voice> _voices;
  bool _paused = false;
};

}  // namespace Engine::Audio
