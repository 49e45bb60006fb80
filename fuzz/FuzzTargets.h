#pragma once
// The fuzz targets: each feeds one input to one reader of outside data, exactly as the game
// reads it, and returns normally for every input, good or bad. Anything else (a crash, an
// exception that escapes, a sanitizer report, a broken round trip) is a finding.
//
// The libFuzzer executables (fuzz_<name>, built by the fuzz preset) call one target each; the
// normal test suite replays every saved input of every target through the same functions.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace Fuzz {

struct Target {
  std::string_view name;  // "prefab": fuzz_prefab, fuzz/seeds/prefab, fuzz/regressions/prefab
  void (*run)(const std::uint8_t* data, std::size_t size);
};

std::span<const Target> Targets();
// Null when no target has that name.
const Target* FindTarget(std::string_view name);

}  // namespace Fuzz
