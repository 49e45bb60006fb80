/*
 * Sums the playing voices into the output block by block. Start, Halt and SetVolume change a
 * voice's state; Mix clears its sums, lets MixVoice add and advance each playing voice, then
 * clamps to 16 bits. Voice indices are not checked, so they must lie in 0 to VoiceCount() - 1.
 */
#include "engine/audio/VoiceMixer.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Engine::Audio {

namespace {
// Mixed a block at a time through sums on the stack (2 KB), whatever the device's buffer.
constexpr std::size_t kBlockFrames = 256;
}  // namespace

VoiceMixer::VoiceMixer(int voiceCount) : _voices(std::size_t(std::max(voiceCount, 0))) {}

void VoiceMixer::Start(int voice, MixerSound sound, bool loop, int volume) {
  Voice& v = _voices[std::size_t(voice)];
  // MixVoice relies on a playing voice having frames left: a looping sound of zero frames would
  // never finish its loop. Read before the move below empties `sound`.
  v.playing = sound.samples && sound.frames > 0;
  v.sound = std::move(sound);
  v.position = 0;
  v.volume = std::clamp(volume, 0, kMaxVolume);
  v.loop = loop;
}

void VoiceMixer::Halt(int voice) {
  Voice& v = _voices[std::size_t(voice)];
  v.playing = false;
  v.sound = {};
  v.position = 0;
}

// Also matches voices that ended by themselves, since they hold their owner until halted or
// restarted.
void VoiceMixer::HaltSound(const void* owner) {
  for (int i = 0; i < VoiceCount(); ++i)
    if (_voices[std::size_t(i)].sound.owner.get() == owner) Halt(i);
}

void VoiceMixer::SetVolume(int voice, int volume) {
  _voices[std::size_t(voice)].volume = std::clamp(volume, 0, kMaxVolume);
}

int VoiceMixer::VolumeOf(float gain) {
  if (!(gain > 0.0f)) return 0;  // NaN is silence too
  // Rounds to the nearest step: 0.5 gives 64, while 0.003 (0.384 of a step) gives 0, silence.
  return int(std::lround(std::min(gain, 1.0f) * float(kMaxVolume)));
}

void VoiceMixer::MixVoice(Voice& voice, std::int32_t* sums, std::size_t frames) {
  const std::int32_t volume = voice.volume;
  std::size_t done = 0;
  while (done < frames) {
    // With 256 frames wanted and 100 left, a looping voice adds 100, wraps, then adds 156 from its
    // start.
    const std::size_t run = std::min(frames - done, voice.sound.frames - voice.position);
    // A silent voice still moves on: its sound keeps time with the others.
    if (volume != 0) {
      const std::int16_t* from = voice.sound.samples + voice.position * kChannels;
      std::int32_t* to = sums + done * kChannels;
      const std::size_t count = run * kChannels;
      if (volume == kMaxVolume) {
        for (std::size_t i = 0; i < count; ++i) to[i] += from[i];
      } else {
        for (std::size_t i = 0; i < count; ++i) to[i] += std::int32_t(from[i]) * volume / kMaxVolume;
      }
    }
    done += run;
    voice.position += run;
    if (voice.position < voice.sound.frames) continue;
    voice.position = 0;
    if (!voice.loop) {
      voice.playing = false;
      return;
    }
  }
}

void VoiceMixer::Mix(std::int16_t* out, std::size_t frames) {
  std::array<std::int32_t, kBlockFrames * kChannels> sums;
  while (frames > 0) {
    const std::size_t block = std::min(frames, kBlockFrames);
    const std::size_t count = block * kChannels;
    std::fill_n(sums.begin(), count, 0);
    if (!_paused)
      for (Voice& voice : _voices)
        if (voice.playing) MixVoice(voice, sums.data(), block);
    // Two voices at 30000 sum to 60000 and come out as 32767.
    for (std::size_t i = 0; i < count; ++i)
      out[i] = std::int16_t(std::clamp(sums[i], std::int32_t(-32768), std::int32_t(32767)));
    out += count;
    frames -= block;
  }
}

}  // namespace Engine::Audio
