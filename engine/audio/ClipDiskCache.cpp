#include "engine/audio/ClipDiskCache.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>
#include <thread>

#include <unistd.h>

namespace Engine::Audio {

namespace {

constexpr char kMagic[] = "RAPPELPCM";
constexpr std::uint8_t kFormatVersion = 2;  // 1 held 32-bit floats

std::uint64_t Fnv1a(const std::string& text) {
  std::uint64_t hash = 1469598103934665603ull;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

template <typename T>
void Put(std::string& out, T value) {
  for (std::size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

template <typename T>
bool Take(std::ifstream& in, T& value) {
  unsigned char bytes[sizeof(T)];
  if (!in.read(reinterpret_cast<char*>(bytes), sizeof bytes)) return false;
  value = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) value |= static_cast<T>(bytes[i]) << (8 * i);
  return true;
}

// The samples are read and written as they lie in memory: every platform we ship on is
// little-endian.
static_assert(sizeof(std::int16_t) == 2);

}  // namespace

std::filesystem::path ClipDiskCache::FileFor(const std::string& key) const {
  char name[32];
  std::snprintf(name, sizeof name, "%016llx.pcm", static_cast<unsigned long long>(Fnv1a(key)));
  return _folder / name;
}

std::optional<std::vector<std::int16_t>> ClipDiskCache::Read(const std::string& key, int sampleRate,
                                                             int channels, std::size_t sampleCount) const {
  std::ifstream in(FileFor(key), std::ios::binary);
  if (!in) return std::nullopt;
  char magic[sizeof kMagic] = {};
  std::uint8_t version = 0;
  std::uint32_t rate = 0, channelCount = 0;
  std::uint64_t count = 0, keyLength = 0;
  if (!in.read(magic, sizeof kMagic - 1) || std::memcmp(magic, kMagic, sizeof kMagic - 1) != 0)
    return std::nullopt;
  if (!Take(in, version) || version != kFormatVersion) return std::nullopt;
  if (!Take(in, rate) || !Take(in, channelCount) || !Take(in, count) || !Take(in, keyLength))
    return std::nullopt;
  if (rate != static_cast<std::uint32_t>(sampleRate) ||
      channelCount != static_cast<std::uint32_t>(channels) || count != sampleCount || keyLength != key.size())
    return std::nullopt;
  std::string storedKey(key.size(), '\0');
  if (!in.read(storedKey.data(), static_cast<std::streamsize>(storedKey.size())) || storedKey != key)
    return std::nullopt;
  // Straight into the clip's own buffer: no second copy on the way.
  std::vector<std::int16_t> samples(sampleCount);
  if (!in.read(reinterpret_cast<char*>(samples.data()),
               static_cast<std::streamsize>(sampleCount * sizeof(std::int16_t))))
    return std::nullopt;
  if (in.peek() != std::ifstream::traits_type::eof()) return std::nullopt;  // longer than it says
  return samples;
}

bool ClipDiskCache::Write(const std::string& key, int sampleRate, int channels,
                          const std::vector<std::int16_t>& samples) const {
  std::error_code error;
  std::filesystem::create_directories(_folder, error);
  if (error) return false;
  std::string header(kMagic, sizeof kMagic - 1);
  Put(header, kFormatVersion);
  Put(header, static_cast<std::uint32_t>(sampleRate));
  Put(header, static_cast<std::uint32_t>(channels));
  Put(header, static_cast<std::uint64_t>(samples.size()));
  Put(header, static_cast<std::uint64_t>(key.size()));
  header += key;
  // A name of its own per writer, so two runs writing the same clip never mix their bytes.
  const std::filesystem::path file = FileFor(key);
  const std::filesystem::path temporary =
      file.string() + ".tmp" + std::to_string(::getpid()) + "-" +
      std::to_string(std::hash<std::thread::id>()(std::this_thread::get_id()));
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(header.data(), static_cast<std::streamsize>(header.size()));
    out.write(reinterpret_cast<const char*>(samples.data()),
              static_cast<std::streamsize>(samples.size() * sizeof(std::int16_t)));
    if (!out.flush()) {
      out.close();
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      return false;
    }
  }
  std::filesystem::rename(temporary, file, error);
  if (!error) return true;
  std::error_code ignored;
  std::filesystem::remove(temporary, ignored);
  return false;
}

}  // namespace Engine::Audio
