/*
 * Folds one frame's key events into a Space press, a Space release and the held state of the
 * arrows, then queues at most one down, one move and one up, in that order, at a position kept
 * between frames.
 */
#include "engine/input/KeyboardPointer.h"

#include <algorithm>

#include "engine/input/Input.h"

namespace Engine {

void KeyboardPointer::Feed(std::span<const InputEvent> queued, glm::vec2 screen, float delta) {
  using Type = InputEvent::Type;
  bool press = false, release = false;
  for (const InputEvent& event : queued) {
    if (event.type != Type::KeyDown && event.type != Type::KeyUp) continue;
    const bool down = event.type == Type::KeyDown;
    switch (event.key) {
      case Key::Space:
        (down ? press : release) = true;
        break;
      case Key::Left:
        _left = down;
        break;
      case Key::Right:
        _right = down;
        break;
      default:
        break;
    }
  }
  // Decided after the loop: a tap (down and up in one frame) still presses and releases.
  if (press && !_pressed && !standAside) {
    _pressed = true;
    _position = pressPoint * screen;
    Input::Queue(InputEvent::Pointer(Type::PointerDown, _position));
  }
  // Both arrows held cancel out, so no move is queued. With the default speed, a 540 pixel wide
  // screen and 1/60 s, one step is 4.95 pixels.
  if (_pressed && _left != _right && !standAside) {
    const float step = dragSpeed * screen.x * delta * (_right ? 1.0f : -1.0f);
    _position.x = std::clamp(_position.x + step, 0.0f, screen.x);
    Input::Queue(InputEvent::Pointer(Type::PointerMove, _position));
  }
  if (release && _pressed) {
    _pressed = false;
    Input::Queue(InputEvent::Pointer(Type::PointerUp, _position));
  }
}

}  // namespace Engine
