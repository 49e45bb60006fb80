#pragma once
// Name-to-identifier hashing for triggers, parameters and states.
#include <cstdint>
#include <string_view>

namespace Engine {

// CRC-32 (zip polynomial, reflected 0xEDB88320, init and final xor 0xFFFFFFFF) of the UTF-8
// bytes, reinterpreted as a signed 32-bit integer. Authored data and code hash the same names
// with this one function, so identifiers are stable across runs and platforms.
constexpr std::uint32_t Crc32(std::string_view bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (char c : bytes) {
    crc ^= static_cast<std::uint8_t>(c);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xFFFFFFFFu;
}

constexpr std::int32_t StringToHash(std::string_view name) {
  return static_cast<std::int32_t>(Crc32(name));
}

static_assert(Crc32("123456789") == 0xCBF43926u, "CRC-32 self-check");

}  // namespace Engine
