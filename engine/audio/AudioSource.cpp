/*
 * Plays sounds for a node through an audio device. It holds one handle for the main clip and a
 * fixed set for one-shots, and leaves it to the device to say which are still playing. Enabling
 * may start the clip; disabling or destroying stops everything the source started.
 */
#include "engine/audio/AudioSource.h"

#include "engine/assets/FieldReader.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"

namespace Engine::Audio {

// A device that was set explicitly and then destroyed reads as null, with no fallback to the main
// one, so callers check the result.
AudioDevice* AudioSource::Device() const { return _device ? *_device : AudioDevice::Main(); }

void AudioSource::SetVolume(float volume) {
  _volume = volume;
  // Reaches the main sound only; one-shots keep the volume they started with.
  if (AudioDevice* device = Device()) device->SetVolume(_voice, volume);
}

void AudioSource::CheckGroup(AudioDevice& device) {
  // Warns once per source. Without a mixer nothing is checked, so the warning can still come after
  // one is attached.
  if (_warnedGroup || _outputGroup.empty() || !device.Mixer()) return;
  if (device.Mixer()->FindGroup(_outputGroup) != AudioMixer::kNoGroup) return;
  _warnedGroup = true;
  Log::Warning("AudioSource on '" + GetNode().Name() + "': the mixer has no group '" + _outputGroup +
               "'; its sounds play ungrouped, unaffected by the volume settings");
}

void AudioSource::Play() {
  AudioDevice* device = Device();
  if (!device || !_clip || !IsActiveAndEnabled()) return;
  CheckGroup(*device);
  // Playing again restarts the clip instead of layering a second copy.
  device->Stop(_voice);
  _voice = device->Play(*_clip, _outputGroup, _volume, _loop);
}

void AudioSource::Stop() {
  AudioDevice* device = Device();
  if (!device) return;
  device->Stop(_voice);
  _voice = {};
  for (VoiceHandle& shot : _oneShots) {
    device->Stop(shot);
    shot = {};
  }
}

void AudioSource::PlayOneShot(const AudioClip& clip, float volumeScale) {
  AudioDevice* device = Device();
  if (!device || !IsActiveAndEnabled()) return;
  CheckGroup(*device);
  // Reuse a finished slot if there is one, else take over the oldest.
  int slot = -1;
  // A default handle is invalid and counts as finished, so unused slots are taken here too.
  for (int i = 0; i < kMaxOneShots; ++i)
    if (!device->IsPlaying(_oneShots[i])) {
      slot = i;
      break;
    }
  if (slot < 0) {
    slot = _nextOneShot;
    _nextOneShot = (_nextOneShot + 1) % kMaxOneShots;
    device->Stop(_oneShots[slot]);
  }
  _oneShots[slot] = device->Play(clip, _outputGroup, _volume * volumeScale, false, true);
}

bool AudioSource::IsPlaying() const {
  AudioDevice* device = Device();
  if (!device) return false;
  if (device->IsPlaying(_voice)) return true;
  for (const VoiceHandle& shot : _oneShots)
    if (device->IsPlaying(shot)) return true;
  return false;
}

void AudioSource::ReadFields(Assets::FieldReader& fields) {
  fields.Read("outputGroup", _outputGroup);
  std::shared_ptr<const AudioClip> clip;
  if (fields.Read("clip", clip)) SetClip(std::move(clip));
  fields.Read("volume", _volume);
  // Written as a negation so that NaN fails as well.
  if (!(_volume >= 0.0f)) fields.Fail("volume", "expected a volume of 0 or more");
  fields.Read("loop", _loop);
  fields.Read("playOnAwake", _playOnAwake);
}

void AudioSource::OnEnable() {
  if (_playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { Stop(); }

}  // namespace Engine::Audio
