#pragma once
// Pieces shared by the caches that keep files between runs (rendered sounds, linked GL
// programs): where a key's file lives, the little-endian header fields, and a write that a
// reader sees whole or not at all. Each cache keeps its own format; every one is only ever a
// shortcut, so a file that cannot be read or written is a miss, never an error.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <istream>
#include <string>
#include <string_view>

namespace Engine::CacheFile {

// "<16 hex digits of the key's 64-bit FNV-1a hash><extension>" in `folder`. Files hold their
// whole key as well, so a collision reads as a miss.
std::filesystem::path PathFor(const std::filesystem::path& folder, std::string_view key,
                              std::string_view extension);

template <typename T>
void Put(std::string& out, T value) {
  for (std::size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

template <typename T>
bool Take(std::istream& in, T& value) {
  unsigned char bytes[sizeof(T)];
  if (!in.read(reinterpret_cast<char*>(bytes), sizeof bytes)) return false;
  value = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) value |= static_cast<T>(bytes[i]) << (8 * i);
  return true;
}

// Reads `magic` and a version byte; true when both are the expected ones.
bool TakeMagic(std::istream& in, std::string_view magic, std::uint8_t version);
// Reads a u64 length and that many bytes; true when they are exactly `key`.
bool TakeKey(std::istream& in, std::string_view key);
// `magic`, the version byte, then (after the caller's own fields) the key as a u64 length and
// its bytes: the header every cache file starts with.
std::string MagicHeader(std::string_view magic, std::uint8_t version);
void PutKey(std::string& out, std::string_view key);

// Writes the pieces, in order, to a file of this writer's own beside `file` and renames it
// into place, so two runs writing the same file never mix their bytes and a reader sees the
// old file or the whole new one. Makes the folder first. False if any step failed (nothing
// is left behind then).
bool WriteAside(const std::filesystem::path& file, std::initializer_list<std::string_view> pieces);

}  // namespace Engine::CacheFile
