/*
 * Names, frames and writes the files that caches keep on disk. A writer builds its bytes with
 * MagicHeader and PutKey and hands them to WriteAside under the path from PathFor; a reader checks
 * them with TakeMagic and TakeKey. The stream carries no field tags, so fields must be taken in
 * the order they were put.
 */
#include "engine/storage/CacheFile.h"

#include <cstdio>
#include <fstream>
#include <functional>
#include <system_error>
#include <thread>

#include <unistd.h>

namespace Engine::CacheFile {

namespace {

// unsigned char keeps bytes from 0x80 up from being sign-extended into the hash's high bits.
std::uint64_t Fnv1a(std::string_view text) {
  std::uint64_t hash = 1469598103934665603ull;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

}  // namespace

std::filesystem::path PathFor(const std::filesystem::path& folder, std::string_view key,
                              std::string_view extension) {
  char name[24];
  std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(Fnv1a(key)));
  return folder / (std::string(name) + std::string(extension));
}

bool TakeMagic(std::istream& in, std::string_view magic, std::uint8_t version) {
  std::string read(magic.size(), '\0');
  std::uint8_t readVersion = 0;
  return in.read(read.data(), static_cast<std::streamsize>(read.size())) && read == magic &&
         Take(in, readVersion) && readVersion == version;
}

bool TakeKey(std::istream& in, std::string_view key) {
  std::uint64_t length = 0;
  // The length is compared before the buffer is made, so a damaged length field never sets the
  // allocation size.
  if (!Take(in, length) || length != key.size()) return false;
  std::string read(key.size(), '\0');
  return in.read(read.data(), static_cast<std::streamsize>(read.size())) && read == key;
}

std::string MagicHeader(std::string_view magic, std::uint8_t version) {
  std::string header(magic);
  Put(header, version);
  return header;
}

void PutKey(std::string& out, std::string_view key) {
  Put(out, static_cast<std::uint64_t>(key.size()));
  out += key;
}

bool WriteAside(const std::filesystem::path& file, std::initializer_list<std::string_view> pieces) {
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  if (error) return false;
  // The process id and thread hash keep concurrent writers on separate files, and sharing the
  // target's folder lets a rename replace it in one step.
  const std::filesystem::path temporary =
      file.string() + ".tmp" + std::to_string(::getpid()) + "-" +
      std::to_string(std::hash<std::thread::id>()(std::this_thread::get_id()));
  bool written = false;
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    for (std::string_view piece : pieces) out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    // Flushing here brings out buffered write errors, such as a full disk, before the rename.
    written = static_cast<bool>(out.flush());
  }
  if (written) {
    std::filesystem::rename(temporary, file, error);
    if (!error) return true;
  }
  std::error_code ignored;
  std::filesystem::remove(temporary, ignored);
  return false;
}

}  // namespace Engine::CacheFile
