#pragma once
// A sound in memory: interleaved float PCM in [-1, 1], mono or stereo, at its own sample
// rate. The device converts it to its output format once, on first play. Samples are
// immutable after creation and shared between copies, so copying a clip is cheap and one
// clip may play on many voices at once. A clip may be made before its samples are (see
// PendingSamples): its format and length are known at once, Samples() waits for the rest.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Engine::Audio {

class PendingSamples;

class AudioClip {
 public:
  AudioClip() = default;
  // `samples` interleaved, frames = samples.size() / channels. channels is 1 or 2.
  AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples);
  AudioClip(std::string name, int sampleRate, int channels,
            std::shared_ptr<const std::vector<float>> samples);
  // Samples still to come; `pending` says how many there will be.
  AudioClip(std::string name, int sampleRate, int channels, std::shared_ptr<PendingSamples> pending);

  // Signed 16-bit interleaved PCM (what most tools and decoders hand out), scaled to [-1, 1).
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
  const std::vector<float>& Samples() const { return *SharedSamples(); }
  const std::shared_ptr<const std::vector<float>>& SharedSamples() const;
  bool IsEmpty() const { return _sampleCount == 0; }
  // The samples are there: Samples() returns at once.
  bool IsReady() const;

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
  std::shared_ptr<const std::vector<float>> _samples = EmptySamples();
  std::shared_ptr<PendingSamples> _pending;  // null once made, or for clips made whole
  std::size_t _sampleCount = 0;
  bool _loopHint = false;
  std::uint64_t _id = NextId();
  std::shared_ptr<const void> _life = std::make_shared<int>(0);

  static std::uint64_t NextId();
  static const std::shared_ptr<const std::vector<float>>& EmptySamples();

 public:
  // Copies get their own identity (the device must not confuse them).
  AudioClip(const AudioClip& other);
  AudioClip& operator=(const AudioClip& other);
  AudioClip(AudioClip&& other) noexcept;
  AudioClip& operator=(AudioClip&& other) noexcept;
};

}  // namespace Engine::Audio
