#pragma once
// The keys the game and the desktop build react to. Kept small on purpose: a phone game needs
// only a few desktop conveniences (arrows and A to steer and test, Escape, F11 fullscreen).
#include <cstdint>
#include <string_view>

namespace Engine {

enum class Key : std::uint8_t {
  Unknown,
  Left,
  Right,
  Up,
  Down,
  A,
  D,
  S,
  W,
  P,
  R,
  M,
  Escape,
  F11,
  Space,
  Enter,
  Backspace,
  Tab,
  Count
};

// "Left", "A", "F11", ...; "Unknown" for Key::Unknown or out-of-range values.
std::string_view KeyName(Key key);
// The key named `name` (case-sensitive, as KeyName spells it), or Key::Unknown.
Key KeyFromName(std::string_view name);

}  // namespace Engine
