/*
 * Stores a clip's samples behind a header describing them, and gives them back only if that header
 * agrees with what the caller expects. Write puts the fields in the order Read takes them, so the
 * two must change together. A mismatch or a short file comes back as nullopt, and the caller then
 * renders the clip itself.
 */
#include "engine/audio/ClipDiskCache.h"

#include <cstdint>
#include <fstream>
#include <string_view>

#include "engine/storage/CacheFile.h"

namespace Engine::Audio {

namespace {

constexpr std::string_view kMagic = "RAPPELPCM";
constexpr std::uint8_t kFormatVersion = 2;  // 1 held 32-bit floats

// The samples are read and written as they lie in memory: every platform we ship on is
// little-endian.
static_assert(sizeof(std::int16_t) == 2);

}  // namespace

std::filesystem::path ClipDiskCache::FileFor(const std::string& key) const {
  return CacheFile::PathFor(_folder, key, ".pcm");
}

std::optional<std::vector<std::int16_t>> ClipDiskCache::Read(const std::string& key, int sampleRate,
                                                             int channels, std::size_t sampleCount) const {
  using CacheFile::Take;
  std::ifstream in(FileFor(key), std::ios::binary);
  if (!in || !CacheFile::TakeMagic(in, kMagic, kFormatVersion)) return std::nullopt;
  std::uint32_t rate = 0, channelCount = 0;
  std::uint64_t count = 0;
  if (!Take(in, rate) || !Take(in, channelCount) || !Take(in, count)) return std::nullopt;
  // Once this passes, the buffer below is sized from the caller's sampleCount, so a damaged count
  // in the file cannot cause a huge allocation.
  if (rate != static_cast<std::uint32_t>(sampleRate) ||
      channelCount != static_cast<std::uint32_t>(channels) || count != sampleCount)
    return std::nullopt;
  if (!CacheFile::TakeKey(in, key)) return std::nullopt;
  // Straight into the clip's own buffer: no second copy on the way.
  std::vector<std::int16_t> samples(sampleCount);
  // The length is in bytes: 88200 samples need 176400. A file cut short sets failbit and is a
  // miss.
  if (!in.read(reinterpret_cast<char*>(samples.data()),
               static_cast<std::streamsize>(sampleCount * sizeof(std::int16_t))))
    return std::nullopt;
  if (in.peek() != std::ifstream::traits_type::eof()) return std::nullopt;  // longer than it says
  return samples;
}

bool ClipDiskCache::Write(const std::string& key, int sampleRate, int channels,
                          const std::vector<std::int16_t>& samples) const {
  std::string header = CacheFile::MagicHeader(kMagic, kFormatVersion);
  // The casts fix the field widths at 4, 4 and 8 bytes, matching the variables Read takes them
  // into.
  CacheFile::Put(header, static_cast<std::uint32_t>(sampleRate));
  CacheFile::Put(header, static_cast<std::uint32_t>(channels));
  CacheFile::Put(header, static_cast<std::uint64_t>(samples.size()));
  CacheFile::PutKey(header, key);
  return CacheFile::WriteAside(FileFor(key),
                               {header, std::string_view(reinterpret_cast<const char*>(samples.data()),
                                                         samples.size() * sizeof(std::int16_t))});
}

}  // namespace Engine::Audio
