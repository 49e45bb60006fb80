/*
 * Converts keys to names and back through one table indexed by the enum value, so the table must
 * keep the order of Key.
 */
#include "engine/input/Key.h"

#include <array>

namespace Engine {

namespace {
// Too many names fail to compile, but a missing one leaves an empty name at the end.
constexpr std::array<std::string_view, static_cast<std::size_t>(Key::Count)> kNames = {
    "Unknown", "Left", "Right", "Up",     "Down", "A",     "D",     "S",         "W",
    "P",       "R",    "M",     "Escape", "F11",  "Space", "Enter", "Backspace", "Tab"};
}  // namespace

std::string_view KeyName(Key key) {
  const auto index = static_cast<std::size_t>(key);
  return index < kNames.size() ? kNames[index] : kNames[0];
}

Key KeyFromName(std::string_view name) {
  for (std::size_t i = 1; i < kNames.size(); ++i)
    if (kNames[i] == name) return static_cast<Key>(i);
  return Key::Unknown;
}

}  // namespace Engine
