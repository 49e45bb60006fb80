#include "engine/audio/AudioDevice.h"

#include <algorithm>

#include <SDL.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioOutput.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace Engine::Audio {

namespace {
// Not owned; the device's destructor clears it if it still points there.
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
  _output = AudioOutput::Open(_options.frequency, _options.bufferFrames, kVoiceCount);
  if (_output) _frequency = _output->Frequency();
}

void AudioDevice::OpenOutput() {
  if (!_openPending) return;
  _openPending = false;
  OpenNow();
  std::vector<std::weak_ptr<const AudioClip>> toPrepare = std::move(_toPrepare);
  _toPrepare = {};
  if (_output) {
    if (_paused) _output->SetPaused(true);
    for (const std::weak_ptr<const AudioClip>& weak : toPrepare)
      if (const std::shared_ptr<const AudioClip> clip = weak.lock()) clip->MakeInBackground();
    // Played already and waiting for a long clip: someone must make it.
    for (const Voice& v : _voices)
      if (v.active && v.waitingFor && !v.waitingLife.expired()) v.waitingFor->MakeInBackground();
    Update();
    return;
  }
  // No output after all: what was played plays on as null voices, timed from its start, and
  // the clips put aside for it are never made.
  _record = true;
  _history.reserve(kHistoryCapacity);
  for (Voice& v : _voices) v.waitingFor = nullptr;
}

// Holders of the life handle and the mixer are told first, then the output closes, and the SDL
// subsystem it needs is released last.
AudioDevice::~AudioDevice() {
  *_self = nullptr;
  if (_mixer) _mixer->_device = nullptr;
  if (s_main == this) s_main = nullptr;
  _output.reset();
  if (_holdsAudioSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioDevice::Prepare(const std::shared_ptr<const AudioClip>& clip) {
  if (!clip) return;
  if (_output)
    clip->MakeInBackground();
  else if (_openPending)
    _toPrepare.push_back(clip);
}

void AudioDevice::SetMixer(const AudioMixer* mixer) {
  if (mixer == _mixer) return;
  const AudioMixer* old = _mixer;
  if (old) old->_device = nullptr;
  // A mixer serves one device at a time, so it is taken from its former device first. The nested
  // call passes null and so goes no deeper.
  if (mixer && mixer->_device) mixer->_device->SetMixer(nullptr);
  _mixer = mixer;
  if (_mixer) _mixer->_device = this;
  // Playing voices keep their group by name across a change of mixer.
  for (Voice& v : _voices) {
    if (!v.active) continue;
    // Indices belong to one mixer: "Sound" may be group 1 in the old one and 2 in the new. A name
    // the new mixer lacks gives kNoGroup, and so does detaching; attaching a mixer again later
    // does not bring the group back.
    const std::string_view name =
        old && v.group >= 0 && v.group < old->GroupCount() ? std::string_view(old->GroupName(v.group)) : "";
    v.group = _mixer ? _mixer->FindGroup(name) : AudioMixer::kNoGroup;
  }
  ApplyMixer();
}

// Real time minus time spent paused, frozen during a pause. Paused at 10 s and resumed at 14 s,
// `_pausedTotal` is 4, so at 15 s the device time is 11 s.
double AudioDevice::DeviceTime() const { return (_paused ? _pausedAt : Time::UnscaledNow()) - _pausedTotal; }

// A negative volume counts as 0, and the group's gain already includes its ancestors'.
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
    // The lowest `order` started first. With every slot busy, and orders 3 (looping), 5 and 7 the
    // lowest, the slot with 5 is taken.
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
    if (!_output || !CanStartNow(clip)) {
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

bool AudioDevice::CanStartNow(const AudioClip& clip) {
  return clip.IsReady() || clip.Length() <= kLongestWait;
}

// A short clip not made yet is made now (or waited for), so it sounds when it is played.
bool AudioDevice::Start(int slot, const AudioClip& clip) {
  Voice& v = _voices[slot];
  const MixerSound* sound = _output->SoundFor(clip);
  if (!sound) {
    v.active = false;
    return false;
  }
  _output->Start(slot, *sound, v.loop, GainOf(v));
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
    } else if (CanStartNow(*v.waitingFor)) {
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
    // Once full, the oldest record is overwritten and the start moves on: play 257 lands in index
    // 0, and index 1 becomes the oldest.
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
  // Until the ring is full the start is 0 and this is plain order. An empty history skips the
  // loop, so there is no modulo by zero.
  for (std::size_t i = 0; i < _history.size(); ++i)
    ordered.push_back(_history[(_historyStart + i) % _history.size()]);
  return ordered;
}

void AudioDevice::ClearHistory() {
  _history.clear();
  _historyStart = 0;
}

// Invalid, out-of-range and stale handles are ignored, so callers may stop a sound that has
// already ended or lost its slot.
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

// Paused and waiting voices count too.
int AudioDevice::PlayingCount() const {
  int count = 0;
  for (int i = 0; i < kVoiceCount; ++i) count += VoiceAlive(i) ? 1 : 0;
  return count;
}

void AudioDevice::ApplyVoiceGain(int slot) {
  if (_output && _voices[slot].active) _output->SetGain(slot, GainOf(_voices[slot]));
}

void AudioDevice::ApplyMixer() {
  if (!_output) return;
  // Every voice at once, under one lock of the output. A free voice's gain is set again
  // when it next starts.
  std::array<float, kVoiceCount> gains;
  for (int i = 0; i < kVoiceCount; ++i) gains[i] = GainOf(_voices[i]);
  _output->SetGains(gains);
}

void AudioDevice::SetPaused(bool paused) {
  // A repeated pause would otherwise overwrite `_pausedAt` and lose the time already spent paused.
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
