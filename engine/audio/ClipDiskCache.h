#pragma once
// Rendered clips kept on disk between runs, so a launch reads its sounds back instead of
// synthesising them again. Keyed by the authored description and the synthesiser's version:
// a file holds its key, so a changed description, a new synthesiser or a hash collision
// reads as a miss, never as the wrong sound. A file that cannot be read or written is a miss
// too; the cache is only ever a shortcut. Safe to use from any thread.
//
// File: "RAPPELPCM" + version byte, then little-endian u32 sample rate, u32 channels, u64
// sample count, u64 key length, the key bytes, and the samples as little-endian signed
// 16-bit integers (what a clip holds: see AudioClip). Files of another version are misses.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Engine::Audio {

class ClipDiskCache {
 public:
  // `folder` is created when the first clip is written.
  explicit ClipDiskCache(std::filesystem::path folder) : _folder(std::move(folder)) {}

  // The samples stored under `key`, if they are there whole and in this format.
  std::optional<std::vector<std::int16_t>> Read(const std::string& key, int sampleRate, int channels,
                                                std::size_t sampleCount) const;
  // Stores the samples (written aside, then renamed into place). False if it could not.
  bool Write(const std::string& key, int sampleRate, int channels,
             const std::vector<std::int16_t>& samples) const;

  const std::filesystem::path& Folder() const { return _folder; }
  // Where `key` is kept.
  std::filesystem::path FileFor(const std::string& key) const;

 private:
  std::filesystem::path _folder;
};

}  // namespace Engine::Audio
