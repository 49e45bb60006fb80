/*
 * Holds a clip's sound as interleaved 16-bit samples, either finished in a shared immutable buffer
 * or still to come from a PendingSamples. SharedSamples and IsReady look at the pending object
 * first and fall back to the buffer, so callers need not know which kind they have. Copies share
 * sample data but not identity, while moves carry the id and _life along with the samples. WAV
 * files are converted to the same 16-bit form on loading.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include <SDL.h>

#include "engine/audio/AudioError.h"
#include "engine/audio/ClipRenderQueue.h"
#include "engine/audio/PendingSamples.h"

namespace Engine::Audio {

// Atomic, so clips made on different threads still get distinct ids; counting starts at 1.
std::uint64_t AudioClip::NextId() {
  static std::atomic<std::uint64_t> next{1};
  return next++;
}

// One static buffer serves all empty clips, which also lets this return a reference that stays
// valid.
const std::shared_ptr<const AudioClip::Samples16>& AudioClip::EmptySamples() {
  static const auto empty = std::make_shared<const Samples16>();
  return empty;
}

std::int16_t AudioClip::ToPcm16(float sample) {
  // NaN reads as silence rather than whatever the conversion makes of it.
  if (!(sample == sample)) return 0;
  // Full scale is 32768, so 0.5 gives 16384 and -1.0 gives -32768, but 1.0 gives 32768, one too
  // many for 16 bits, and is clamped to 32767.
  return std::int16_t(std::clamp(std::lround(double(sample) * 32768.0), -32768l, 32767l));
}

AudioClip::Samples16 AudioClip::ToPcm16(const std::vector<float>& samples) {
  Samples16 pcm(samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) pcm[i] = ToPcm16(samples[i]);
  return pcm;
}

AudioClip::AudioClip(std::string name, int sampleRate, int channels, Samples16 samples)
    : _name(std::move(name)), _sampleRate(sampleRate), _channels(channels == 2 ? 2 : 1) {
  // Any channel count other than 2 has become mono by now. Seven stereo samples are cut to six, as
  // 7 % 2 leaves one without its partner.
  samples.resize(samples.size() - samples.size() % std::size_t(_channels));  // whole frames only
  // Taken before the move below, after which `samples` can't be relied on for its size.
  _sampleCount = samples.size();
  _samples = std::make_shared<const Samples16>(std::move(samples));
}

AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::shared_ptr<const Samples16> samples)
    : _name(std::move(name)), _sampleRate(sampleRate), _channels(channels == 2 ? 2 : 1) {
  if (!samples) samples = EmptySamples();
  if (samples->size() % std::size_t(_channels) != 0) {
    // The shared buffer is const and may have other owners, so trimming works on a copy; a buffer
    // of whole frames is kept without copying.
    Samples16 whole(samples->begin(), samples->end() - std::ptrdiff_t(samples->size() % _channels));
    samples = std::make_shared<const Samples16>(std::move(whole));
  }
  _sampleCount = samples->size();
  _samples = std::move(samples);
}

AudioClip::AudioClip(std::string name, int sampleRate, int channels, const std::vector<float>& samples)
    : AudioClip(std::move(name), sampleRate, channels, ToPcm16(samples)) {}

std::vector<float> AudioClip::FloatSamples() const {
  const Samples16& samples = Samples();
  std::vector<float> floats(samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) floats[i] = ToFloat(samples[i]);
  return floats;
}

AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::shared_ptr<PendingSamples> pending)
    : _name(std::move(name)), _sampleRate(sampleRate), _channels(channels == 2 ? 2 : 1) {
  if (!pending) return;
  // The length is known before the samples exist, so the clip can report it without waiting for
  // them.
  _sampleCount = pending->SampleCount() - pending->SampleCount() % std::size_t(_channels);
  // Finished samples are taken over directly and _pending stays null; otherwise the clip keeps the
  // pending object and shares it with its copies.
  if (pending->IsReady())
    _samples = pending->Get();
  else
    _pending = std::move(pending);
}

const std::shared_ptr<const AudioClip::Samples16>& AudioClip::SharedSamples() const {
  return _pending ? _pending->Get() : _samples;
}

bool AudioClip::IsReady() const { return !_pending || _pending->IsReady(); }

void AudioClip::MakeInBackground() const {
  // A clip without a pending object already has its samples, so nothing is queued.
  if (_pending) ClipRenderQueue::Submit(_pending, _pending->SampleCount());
}

// _id and _life are not copied and start from their in-class initial values, while the sample
// buffer or pending object is shared with `other`.
AudioClip::AudioClip(const AudioClip& other)
    : _name(other._name),
      _sampleRate(other._sampleRate),
      _channels(other._channels),
      _samples(other._samples),
      _pending(other._pending),
      _sampleCount(other._sampleCount),
      _loopHint(other._loopHint) {}

AudioClip& AudioClip::operator=(const AudioClip& other) {
  // Besides saving work, this keeps the id: assigning a clip to itself must not look like new
  // contents.
  if (this == &other) return *this;
  _name = other._name;
  _sampleRate = other._sampleRate;
  _channels = other._channels;
  _samples = other._samples;
  _pending = other._pending;
  _sampleCount = other._sampleCount;
  _loopHint = other._loopHint;
  // New contents, new identity: the device must not reuse a conversion of the old ones.
  _id = NextId();
  _life = std::make_shared<int>(0);
  return *this;
}

AudioClip::AudioClip(AudioClip&& other) noexcept
    : _name(std::move(other._name)),
      _sampleRate(other._sampleRate),
      _channels(other._channels),
      _samples(std::move(other._samples)),
      _pending(std::move(other._pending)),
      _sampleCount(other._sampleCount),
      _loopHint(other._loopHint),
      _id(other._id),
      _life(std::move(other._life)) {
  // The moves left both of the source's pointers null; with the empty buffer restored, its
  // SharedSamples still returns something valid, and a fresh id separates it from the clip that
  // took its samples.
  other._samples = EmptySamples();
  other._sampleCount = 0;
  other._id = NextId();
  other._life = std::make_shared<int>(0);
}

AudioClip& AudioClip::operator=(AudioClip&& other) noexcept {
  if (this == &other) return *this;
  _name = std::move(other._name);
  _sampleRate = other._sampleRate;
  _channels = other._channels;
  _samples = std::move(other._samples);
  _pending = std::move(other._pending);
  _sampleCount = other._sampleCount;
  _loopHint = other._loopHint;
  // The id follows the samples into this clip, so a conversion made under it still matches.
  std::swap(_id, other._id);
  std::swap(_life, other._life);
  other._samples = EmptySamples();
  other._pending.reset();
  other._sampleCount = 0;
  return *this;
}

// `sampleCount` counts single values, not frames: 100 stereo frames are 200. The values are
// copied, so the caller keeps its buffer.
AudioClip AudioClip::FromPcm16(std::string name, int sampleRate, int channels, const std::int16_t* samples,
                               std::size_t sampleCount) {
  return AudioClip(std::move(name), sampleRate, channels, Samples16(samples, samples + sampleCount));
}

AudioClip AudioClip::LoadWav(const std::filesystem::path& file) {
  const std::string fileName = file.string();
  SDL_AudioSpec wavFormat{};
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  if (!SDL_LoadWAV(fileName.c_str(), &wavFormat, &buffer, &length))
    throw AudioError(fileName, "", std::string("cannot read WAV: ") + SDL_GetError());
  if (wavFormat.channels != 1 && wavFormat.channels != 2) {
    // SDL owns this buffer and no destructor releases it, so it is freed by hand before each throw
    // that follows a successful load.
    SDL_FreeWAV(buffer);
    throw AudioError(fileName, "",
                     "only mono and stereo WAV files are supported, this one has " +
                         std::to_string(int(wavFormat.channels)) + " channels");
  }

  // To 16-bit at the file's own rate and channel count; the device resamples on first play.
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, wavFormat.format, wavFormat.channels, wavFormat.freq, AUDIO_S16SYS,
                        wavFormat.channels, wavFormat.freq) < 0) {
    SDL_FreeWAV(buffer);
    throw AudioError(fileName, "", std::string("unsupported WAV sample format: ") + SDL_GetError());
  }
  // SDL converts in place, so the buffer needs room for the largest intermediate size, len times
  // len_mult; 8-bit input, for one, doubles in size.
  std::vector<Uint8> work(std::size_t(length) * std::size_t(cvt.len_mult) + 16);
  std::memcpy(work.data(), buffer, length);
  SDL_FreeWAV(buffer);
  cvt.buf = work.data();
  cvt.len = int(length);
  if (cvt.needed && SDL_ConvertAudio(&cvt) != 0)
    throw AudioError(fileName, "", std::string("cannot convert WAV samples: ") + SDL_GetError());
  // len_cvt is filled in by SDL_ConvertAudio, so without a conversion the loaded length counts.
  // 1000 bytes of 8-bit sound become 2000 bytes, hence 1000 samples.
  const std::size_t bytes = cvt.needed ? std::size_t(cvt.len_cvt) : std::size_t(length);
  Samples16 samples(bytes / sizeof(std::int16_t));
  std::memcpy(samples.data(), work.data(), samples.size() * sizeof(std::int16_t));
  return AudioClip(file.stem().string(), wavFormat.freq, wavFormat.channels, std::move(samples));
}

}  // namespace Engine::Audio
