#pragma once
// A sound in memory: interleaved float PCM in [-1, 1], mono or stereo, at its own sample
// rate. The device converts it to its output format once, on first play. Samples are
// immutable after creation and shared between copies, so copying a clip is cheap and one
// clip may play on many voices at once.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Engine::Audio {

class AudioClip {
 public:
  AudioClip() = default;
  // `samples` interleaved, frames = samples.size() / channels. channels is 1 or 2.
  AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples);
  AudioClip(std::string name, int sampleRate, int channels,
            std::shared_ptr<const std::vector<float>> samples);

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
  std::size_t FrameCount() const { return _channels ? _samples->size() / _channels : 0; }
  float Length() const { return _sampleRate ? float(FrameCount()) / float(_sampleRate) : 0.0f; }
  const std::vector<float>& Samples() const { return *_samples; }
  const std::shared_ptr<const std::vector<float>>& SharedSamples() const { return _samples; }
  bool IsEmpty() const { return _samples->empty(); }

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
