#pragma once
// Layer masks the game's casts use.
#include <cstdint>

namespace Constants {

struct Layer {
  // Only the layer named "Player" set. Read from the engine's layer table the first time it is
  // asked for, and fixed from then on, so "Player" must be named by then (it is built in).
  static std::uint32_t PlayerMask();
};

}  // namespace Constants
