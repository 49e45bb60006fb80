#pragma once
// A sound in memory: interleaved signed 16-bit PCM, mono or stereo, at its own sample rate.
// 16 bits is what the output plays (the device mixes S16), so a clip keeps no more than it
// can be heard at, half what floats would take; a float sample x is stored as x * 32768
// rounded (ToPcm16), read back as s / 32768 (ToFloat), a difference under -90 dB. The
// device converts a clip to its output format once, on first play. Samples are immutable
// after creation and shared between copies, so copying a clip is cheap and one clip may play
// on many voices at once. A clip may be made before its samples are (see PendingSamples):
// its format and length are known at once, Samples() waits for the rest.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Engine::Audio {

class PendingSamples;

class AudioClip {
 public:
  using Samples16 = std::vector<std::int16_t>;

  AudioClip() = default;
  // `samples` interleaved, frames = samples.size() / channels. channels is 1 or 2.
  AudioClip(std::string name, int sampleRate, int channels, Samples16 samples);
  AudioClip(std::string name, int sampleRate, int channels, std::shared_ptr<const Samples16> samples);
  // Float samples (nominally [-1, 1]; beyond is clipped) are stored as 16-bit.
  AudioClip(std::string name, int sampleRate, int channels, const std::vector<float>& samples);
  // Samples still to come; `pending` says how many there will be.
  AudioClip(std::string name, int sampleRate, int channels, std::shared_ptr<PendingSamples> pending);

  // Signed 16-bit interleaved PCM (what most tools and decoders hand out), kept as it is.
  static AudioClip FromPcm16(std::string name, int sampleRate, int channels, const std::int16_t* samples,
                             std::size_t sampleCount);

  // Reads a RIFF WAV file (8/16/32-bit integer or float PCM, mono or stereo). Throws
  // AudioError naming the file on failure.
  static AudioClip LoadWav(const std::filesystem::path& file);

  const std::string& Name() const { return _name; }
  void SetName(std::string name) { _name = std::move(name); }
  int SampleRate() const { return _sampleRate; }
  int Channels() const { return _channels; }
  std::size_t FrameCount() const { return _channels ? _sampleCount / _channels : 0; }
  float Length() const { return _sampleRate ? float(FrameCount()) / float(_sampleRate) : 0.0f; }
  // Wait for samples still being made (or make them on this thread if nobody has started).
  const Samples16& Samples() const { return *SharedSamples(); }
  const std::shared_ptr<const Samples16>& SharedSamples() const;
  // Sample `index` (interleaved) in [-1, 1); waits like Samples().
  float SampleAt(std::size_t index) const { return ToFloat(Samples()[index]); }
  // Every sample in [-1, 1), a copy (analysis and tools; nothing that plays needs it).
  std::vector<float> FloatSamples() const;

  // The one conversion between float and stored samples, both ways.
  static std::int16_t ToPcm16(float sample);
  static float ToFloat(std::int16_t sample) { return float(sample) * (1.0f / 32768.0f); }
  static Samples16 ToPcm16(const std::vector<float>& samples);
  bool IsEmpty() const { return _sampleCount == 0; }
  // The samples are there: Samples() returns at once.
  bool IsReady() const;
  // Has the audio worker make samples still to come (the shortest clips first); no-op once
  // they are made or for clips made whole.
  void MakeInBackground() const;

  // Whether the authored description meant it to loop (music, sirens). A source decides.
  bool LoopHint() const { return _loopHint; }
  void SetLoopHint(bool loop) { _loopHint = loop; }

  // Unique for the life of the process; the device keys its converted buffers by it.
  std::uint64_t Id() const { return _id; }
  // Expires when this clip is destroyed (lets the device drop its converted copy).
  std::weak_ptr<const void> LifeToken() const { return _life; }

 private:
  std::string _name;
  int _sampleRate = 0;
  int _channels = 0;
  std::shared_ptr<const Samples16> _samples = EmptySamples();
  std::shared_ptr<PendingSamples> _pending;  // null once made, or for clips made whole
  std::size_t _sampleCount = 0;
  bool _loopHint = false;
  std::uint64_t _id = NextId();
  std::shared_ptr<const void> _life = std::make_shared<int>(0);

  static std::uint64_t NextId();
  static const std::shared_ptr<const Samples16>& EmptySamples();

 public:
  // Copies get their own identity (the device must not confuse them).
  AudioClip(const AudioClip& other);
  AudioClip& operator=(const AudioClip& other);
  AudioClip(AudioClip&& other) noexcept;
  AudioClip& operator=(AudioClip&& other) noexcept;
};

}  // namespace Engine::Audio
