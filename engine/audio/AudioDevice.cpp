#include "engine/audio/AudioDevice.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace Engine::Audio {

// ============================================================================================
// [SECTION] SDL2_mixer output: channels are voices, one Mix_Chunk per converted clip
// ============================================================================================

class AudioDevice::Output {
 public:
  // SDL's audio subsystem must be up (the device holds it).
  static std::unique_ptr<Output> Open(const AudioDeviceOptions& options) {
    if (Mix_OpenAudio(options.frequency, AUDIO_S16SYS, 2, options.bufferFrames) != 0) {
      Log::Warning(std::string("Audio: cannot open an audio device, sound is off: ") + Mix_GetError());
      return nullptr;
    }
    auto output = std::unique_ptr<Output>(new Output());
    Mix_QuerySpec(&output->_frequency, &output->_format, &output->_channels);
    Mix_AllocateChannels(kVoiceCount);
    Mix_ReserveChannels(0);
    return output;
  }

  ~Output() {
    Mix_HaltChannel(-1);
    for (Converted& c : _converted) Mix_FreeChunk(c.chunk);
    _converted.clear();
    Mix_CloseAudio();
  }

  int Frequency() const { return _frequency; }

  // The clip in the device's format, converted on its first play. Null if it cannot be.
  Mix_Chunk* ChunkFor(const AudioClip& clip) {
    for (const Converted& c : _converted)
      if (c.clipId == clip.Id()) return c.chunk;
    PurgeDeadClips();
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, Uint8(clip.Channels()), clip.SampleRate(), _format,
                          Uint8(_channels), _frequency) < 0) {
      Log::Error("Audio: cannot convert clip '" + clip.Name() + "': " + SDL_GetError());
      return nullptr;
    }
    const AudioClip::Samples16& samples = clip.Samples();
    const std::size_t bytes = samples.size() * sizeof(std::int16_t);
    Converted converted;
    converted.clipId = clip.Id();
    converted.life = clip.LifeToken();
    if (!cvt.needed) return Load(std::move(converted), clip, clip.SharedSamples(), samples.data(), bytes);
    // Only the converted sound is kept. SDL converts in place in a buffer len_mult times the
    // source; left uninitialised, only the pages its stages write are ever touched.
    const std::size_t workBytes = bytes * std::size_t(std::max(cvt.len_mult, 1)) + 64;
    const std::unique_ptr<Uint8[]> work(new Uint8[workBytes]);
    std::memcpy(work.get(), samples.data(), bytes);
    cvt.buf = work.get();
    cvt.len = int(bytes);
    if (SDL_ConvertAudio(&cvt) != 0) {
      Log::Error("Audio: cannot convert clip '" + clip.Name() + "': " + SDL_GetError());
      return nullptr;
    }
    // Whole frames only, or the mixer would read half a frame past the end.
    const std::size_t frameBytes = std::size_t(SDL_AUDIO_BITSIZE(_format) / 8 * _channels);
    const std::size_t convertedBytes = std::size_t(cvt.len_cvt) - std::size_t(cvt.len_cvt) % frameBytes;
    auto pcm = std::make_shared<const std::vector<Uint8>>(work.get(), work.get() + convertedBytes);
    const Uint8* data = pcm->data();
    return Load(std::move(converted), clip, std::move(pcm), data, convertedBytes);
  }

  void Start(int channel, Mix_Chunk* chunk, bool loop, float gain) {
    Mix_HaltChannel(channel);
    // Volume first, so the first mixed buffer already has it.
    Mix_Volume(channel, VolumeOf(gain));
    Mix_PlayChannel(channel, chunk, loop ? -1 : 0);
    if (_paused) Mix_Pause(channel);
  }
  void Halt(int channel) { Mix_HaltChannel(channel); }
  bool Playing(int channel) const { return Mix_Playing(channel) != 0; }
  void SetGain(int channel, float gain) { Mix_Volume(channel, VolumeOf(gain)); }
  void SetPaused(bool paused) {
    _paused = paused;
    if (paused)
      Mix_Pause(-1);
    else
      Mix_Resume(-1);
  }

 private:
  struct Converted {
    std::uint64_t clipId = 0;
    std::weak_ptr<const void> life;
    // Owns what the chunk plays: the clip's own samples when they are in the output's format
    // already, else a converted copy.
    std::shared_ptr<const void> pcm;
    Mix_Chunk* chunk = nullptr;
  };

  Output() = default;

  // QuickLoad does not copy: `pcm`, which holds the `bytes` at `data`, lives in the entry as
  // long as the chunk.
  Mix_Chunk* Load(Converted converted, const AudioClip& clip, std::shared_ptr<const void> pcm,
                  const void* data, std::size_t bytes) {
    converted.pcm = std::move(pcm);
    converted.chunk = Mix_QuickLoad_RAW(static_cast<Uint8*>(const_cast<void*>(data)), Uint32(bytes));
    if (!converted.chunk) {
      Log::Error("Audio: cannot load clip '" + clip.Name() + "': " + Mix_GetError());
      return nullptr;
    }
    _converted.push_back(std::move(converted));
    return _converted.back().chunk;
  }

  static int VolumeOf(float gain) {
    return std::clamp(int(std::lround(gain * MIX_MAX_VOLUME)), 0, MIX_MAX_VOLUME);
  }

  // Clips that were destroyed: their sound may still be finishing, so halt it first.
  void PurgeDeadClips() {
    for (auto it = _converted.begin(); it != _converted.end();) {
      if (!it->life.expired()) {
        ++it;
        continue;
      }
      for (int ch = 0; ch < kVoiceCount; ++ch)
        if (Mix_GetChunk(ch) == it->chunk) Mix_HaltChannel(ch);
      Mix_FreeChunk(it->chunk);
      it = _converted.erase(it);
    }
  }

  int _frequency = 0;
  Uint16 _format = AUDIO_S16SYS;
  int _channels = 2;
  bool _paused = false;
  std::vector<Converted> _converted;
};

// ============================================================================================
// [SECTION] The device: voices, gains, pause, history
// ============================================================================================

namespace {
AudioDevice* s_main = nullptr;
}

AudioDevice* AudioDevice::Main() { return s_main; }
void AudioDevice::SetMain(AudioDevice* device) { s_main = device; }

AudioDevice::AudioDevice(const AudioDeviceOptions& options)
    : _record(options.record || options.null), _options(options) {
  _frequency = options.frequency;
  if (!options.null) {
    if (options.openLater)
      _openPending = true;
    else
      OpenNow();
  }
  if (IsNull()) _record = true;
  if (_record) _history.reserve(kHistoryCapacity);
  if (!s_main) s_main = this;
}

void AudioDevice::OpenNow() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Warning(std::string("Audio: no audio driver, sound is off: ") + SDL_GetError());
    return;
  }
  // Held until the device goes, even when no device opens: shutting SDL audio down waits for
  // its driver threads (a tenth of a second with ALSA), which start-up should not pay.
  _holdsAudioSubsystem = true;
  _output = Output::Open(_options);
  if (_output) _frequency = _output->Frequency();
}

void AudioDevice::OpenOutput() {
  if (!_openPending) return;
  _openPending = false;
  OpenNow();
  if (_output) {
    if (_paused) _output->SetPaused(true);
    Update();
    return;
  }
  // No output after all: what was played plays on as null voices, timed from its start.
  _record = true;
  _history.reserve(kHistoryCapacity);
  for (Voice& v : _voices) v.waitingFor = nullptr;
}

AudioDevice::~AudioDevice() {
  *_self = nullptr;
  if (_mixer) _mixer->_device = nullptr;
  if (s_main == this) s_main = nullptr;
  _output.reset();
  if (_holdsAudioSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioDevice::SetMixer(const AudioMixer* mixer) {
  if (mixer == _mixer) return;
  const AudioMixer* old = _mixer;
  if (old) old->_device = nullptr;
  if (mixer && mixer->_device) mixer->_device->SetMixer(nullptr);
  _mixer = mixer;
  if (_mixer) _mixer->_device = this;
  // Playing voices keep their group by name across a change of mixer.
  for (Voice& v : _voices) {
    if (!v.active) continue;
    const std::string_view name =
        old && v.group >= 0 && v.group < old->GroupCount() ? std::string_view(old->GroupName(v.group)) : "";
    v.group = _mixer ? _mixer->FindGroup(name) : AudioMixer::kNoGroup;
  }
  ApplyMixer();
}

double AudioDevice::DeviceTime() const { return (_paused ? _pausedAt : Time::UnscaledNow()) - _pausedTotal; }

float AudioDevice::GainOf(const Voice& voice) const {
  const float group = _mixer ? _mixer->GroupGain(voice.group) : 1.0f;
  return std::max(voice.volume, 0.0f) * group;
}

bool AudioDevice::VoiceAlive(int slot) const {
  const Voice& v = _voices[slot];
  if (!v.active) return false;
  if (_output || _openPending) return v.waitingFor || (_output && _output->Playing(slot));
  return v.loop || DeviceTime() - v.startTime < v.length;
}

int AudioDevice::PickSlot() {
  int oldest = -1;
  for (int i = 0; i < kVoiceCount; ++i) {
    if (!VoiceAlive(i)) return i;
    if (!_voices[i].loop && (oldest < 0 || _voices[i].order < _voices[oldest].order)) oldest = i;
  }
  return oldest;  // -1: every voice loops; a new sound is dropped rather than cut music
}

VoiceHandle AudioDevice::Play(const AudioClip& clip, std::string_view group, float volume, bool loop,
                              bool oneShot) {
  if (clip.IsEmpty()) return {};
  const int slot = PickSlot();
  if (slot < 0) {
    Log::Warning("Audio: every voice is looping; dropped '" + clip.Name() + "'");
    return {};
  }
  Voice& v = _voices[slot];
  v.generation = v.generation + 1 == 0 ? 1 : v.generation + 1;
  v.active = true;
  v.loop = loop;
  v.group = _mixer ? _mixer->FindGroup(group) : AudioMixer::kNoGroup;
  v.volume = volume;
  v.clipId = clip.Id();
  v.startTime = DeviceTime();
  v.length = clip.Length();
  v.order = ++_playCounter;
  v.waitingFor = nullptr;
  if (_output || _openPending) {
    if (!_output || (!clip.IsReady() && clip.Length() > kLongestWait)) {
      // The output not open yet, or the music loop still rendering: it starts when it can
      // (Update), and nothing waits for it.
      v.waitingFor = &clip;
      v.waitingLife = clip.LifeToken();
    } else if (!Start(slot, clip)) {
      return {};
    }
  }
  if (_record) Record(clip, v, oneShot);
  return {std::uint32_t(slot), v.generation};
}

// A short clip not made yet is made now (or waited for), so it sounds when it is played.
bool AudioDevice::Start(int slot, const AudioClip& clip) {
  Voice& v = _voices[slot];
  Mix_Chunk* chunk = _output->ChunkFor(clip);
  if (!chunk) {
    v.active = false;
    return false;
  }
  _output->Start(slot, chunk, v.loop, GainOf(v));
  return true;
}

void AudioDevice::Update() {
  if (!_output) return;
  for (int slot = 0; slot < kVoiceCount; ++slot) {
    Voice& v = _voices[slot];
    if (!v.active || !v.waitingFor) continue;
    if (v.waitingLife.expired()) {
      v.active = false;
      v.waitingFor = nullptr;
    } else if (v.waitingFor->IsReady()) {
      const AudioClip& clip = *v.waitingFor;
      v.waitingFor = nullptr;
      Start(slot, clip);
    }
  }
}

bool AudioDevice::IsWaitingToStart(VoiceHandle voice) const {
  return IsPlaying(voice) && _voices[voice.slot].waitingFor != nullptr;
}

void AudioDevice::Record(const AudioClip& clip, const Voice& voice, bool oneShot) {
  AudioPlayRecord* record;
  if (_history.size() < kHistoryCapacity) {
    record = &_history.emplace_back();
  } else {
    record = &_history[_historyStart];
    _historyStart = (_historyStart + 1) % kHistoryCapacity;
  }
  // Assigning into existing strings reuses their storage.
  record->clip.assign(clip.Name());
  if (_mixer && voice.group >= 0)
    record->group.assign(_mixer->GroupName(voice.group));
  else
    record->group.clear();
  record->volume = voice.volume;
  record->gain = GainOf(voice);
  record->loop = voice.loop;
  record->oneShot = oneShot;
}

std::vector<AudioPlayRecord> AudioDevice::History() const {
  std::vector<AudioPlayRecord> ordered;
  ordered.reserve(_history.size());
  for (std::size_t i = 0; i < _history.size(); ++i)
    ordered.push_back(_history[(_historyStart + i) % _history.size()]);
  return ordered;
}

void AudioDevice::ClearHistory() {
  _history.clear();
  _historyStart = 0;
}

void AudioDevice::Stop(VoiceHandle voice) {
  if (!voice.IsValid() || voice.slot >= std::uint32_t(kVoiceCount)) return;
  Voice& v = _voices[voice.slot];
  if (v.generation != voice.generation || !v.active) return;
  v.active = false;
  v.waitingFor = nullptr;
  if (_output) _output->Halt(int(voice.slot));
}

void AudioDevice::StopAll() {
  for (int i = 0; i < kVoiceCount; ++i) {
    if (!_voices[i].active) continue;
    _voices[i].active = false;
    _voices[i].waitingFor = nullptr;
    if (_output) _output->Halt(i);
  }
}

bool AudioDevice::IsPlaying(VoiceHandle voice) const {
  if (!voice.IsValid() || voice.slot >= std::uint32_t(kVoiceCount)) return false;
  return _voices[voice.slot].generation == voice.generation && VoiceAlive(int(voice.slot));
}

void AudioDevice::SetVolume(VoiceHandle voice, float volume) {
  if (!IsPlaying(voice)) return;
  _voices[voice.slot].volume = volume;
  ApplyVoiceGain(int(voice.slot));
}

float AudioDevice::VoiceGain(VoiceHandle voice) const {
  return IsPlaying(voice) ? GainOf(_voices[voice.slot]) : 0.0f;
}

int AudioDevice::PlayingCount() const {
  int count = 0;
  for (int i = 0; i < kVoiceCount; ++i) count += VoiceAlive(i) ? 1 : 0;
  return count;
}

void AudioDevice::ApplyVoiceGain(int slot) {
  if (_output && _voices[slot].active) _output->SetGain(slot, GainOf(_voices[slot]));
}

void AudioDevice::ApplyMixer() {
  for (int i = 0; i < kVoiceCount; ++i) ApplyVoiceGain(i);
}

void AudioDevice::SetPaused(bool paused) {
  if (paused == _paused) return;
  if (paused) {
    _pausedAt = Time::UnscaledNow();
  } else {
    _pausedTotal += Time::UnscaledNow() - _pausedAt;
  }
  _paused = paused;
  if (_output) _output->SetPaused(paused);
}

}  // namespace Engine::Audio
