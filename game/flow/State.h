#pragma once
// The game's screens. Stored as a 32-bit integer; values are fixed because authored data and
// logs name them.
#include <cstdint>
#include <string>

namespace States {

enum class State : std::int32_t {
  Menu = 0,
  Game = 1,
  GameOver = 2,
  CompleteStep = 3,
  Complete = 4,
};

// The enumerator's name; a value outside the enumeration prints as its number ("7").
std::string StateName(State state);

}  // namespace States
