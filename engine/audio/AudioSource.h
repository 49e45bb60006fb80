#pragma once
// Plays clips from a node, routed to a mixer group. Authored fields: `outputGroup` (group
// name), `clip`, `volume` (0..1), `loop`, `playOnAwake` (play whenever the source becomes
// active and enabled). A source that is disabled or whose node goes inactive stops
// everything it plays, one-shots included.
#include <array>
#include <memory>
#include <string>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Component.h"

namespace Engine::Assets {
class FieldReader;
}

namespace Engine::Audio {

class AudioClip;

class AudioSource : public Component {
 public:
  // Plays through AudioDevice::Main() (looked up at each play).
  AudioSource() = default;
  explicit AudioSource(AudioDevice& device) : _device(device.LifeHandle()) {}

  const std::string& OutputGroup() const { return _outputGroup; }
  void SetOutputGroup(std::string group) { _outputGroup = std::move(group); }
  const AudioClip* Clip() const { return _clip; }
  // The clip must outlive its use here (clips are assets; the database keeps them).
  void SetClip(const AudioClip* clip) {
    _clip = clip;
    _clipAsset.reset();
  }
  // A shared clip (from the asset database) is kept alive by the source.
  void SetClip(std::shared_ptr<const AudioClip> clip) {
    _clip = clip.get();
    _clipAsset = std::move(clip);
  }
  float Volume() const { return _volume; }
  // Applies to the playing clip at once (one-shots keep the volume they started with).
  void SetVolume(float volume);
  bool Loop() const { return _loop; }
  void SetLoop(bool loop) { _loop = loop; }
  bool PlayOnAwake() const { return _playOnAwake; }
  void SetPlayOnAwake(bool play) { _playOnAwake = play; }

  // Starts `clip` from its beginning (restarts it if playing). Nothing without a clip, or
  // while the source is not active and enabled.
  void Play();
  // Stops the clip and every one-shot of this source.
  void Stop();
  // Plays `clip` once beside whatever is playing, at volume x volumeScale.
  void PlayOneShot(const AudioClip& clip, float volumeScale = 1.0f);
  // The clip or any one-shot is still sounding.
  bool IsPlaying() const;

  // Null: AudioDevice::Main(). A device destroyed before the source plays nothing.
  void SetDevice(AudioDevice* device) { _device = device ? device->LifeHandle() : nullptr; }
  AudioDevice* Device() const;

  // outputGroup, clip (an asset path, "audio/click"), volume, loop, playOnAwake.
  void ReadFields(Assets::FieldReader& fields);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  static constexpr int kMaxOneShots = 8;  // more at once take over the oldest

 private:
  std::shared_ptr<AudioDevice* const> _device;  // null: the main device
  std::string _outputGroup;
  const AudioClip* _clip = nullptr;
  std::shared_ptr<const AudioClip> _clipAsset;
  float _volume = 1.0f;
  bool _loop = false;
  bool _playOnAwake = false;
  VoiceHandle _voice;
  std::array<VoiceHandle, kMaxOneShots> _oneShots{};
  int _nextOneShot = 0;
  bool _warnedGroup = false;  // an unknown outputGroup is reported once per source

  void CheckGroup(AudioDevice& device);
};

}  // namespace Engine::Audio
