#pragma once
// One input event in the engine's own terms, below SDL, so that recordings, replays and
// scripts feed the same path as the real devices.
#include <glm/vec2.hpp>

#include "engine/input/Key.h"

namespace Engine {

struct InputEvent {
  enum class Type : std::uint8_t { PointerDown, PointerUp, PointerMove, KeyDown, KeyUp };
  Type type = Type::PointerMove;
  // Pointer events: pixels of the picture (the window's drawable, or the part of it the game
  // draws in), origin bottom-left, y up.
  glm::vec2 position{0.0f};
  Key key = Key::Unknown;  // key events

  static InputEvent Pointer(Type type, glm::vec2 position) { return {type, position, Key::Unknown}; }
  static InputEvent KeyEvent(Type type, Key key) { return {type, glm::vec2(0.0f), key}; }
  bool operator==(const InputEvent&) const = default;
};

}  // namespace Engine
