#pragma once
// Plays the pointer from the keyboard, for desktop players without a mouse at hand: while
// Space is held the pointer is down at a fixed point of the screen (the lower middle, where
// the game's "hold" controls are), and the Left and Right arrows drag it sideways. Its
// events go into the same queue as the real devices', so the UI, the game, scripts and
// recordings see an ordinary press, drag and release.
//
// Feed it once a frame, after the frame's device and script events are queued and before
// the frame starts (a replay already holds the pointer events it produced: do not feed it
// while replaying).
#include <span>

#include <glm/vec2.hpp>

#include "engine/input/InputEvent.h"

namespace Engine {

class KeyboardPointer {
 public:
  // Where the pointer goes down, as fractions of the screen from the bottom-left.
  glm::vec2 pressPoint{0.5f, 0.22f};
  // Sideways speed of the pointer while an arrow is held, screen widths per second.
  float dragSpeed = 0.55f;
  // While set (a card's buttons have the keys), Space and the arrows start no press and drag
  // nothing; a press already down is still released with Space.
  bool standAside = false;

  // Reads this frame's queued key events and queues the pointer events they stand for;
  // `screen` is the drawable size in pixels, `delta` the frame's seconds.
  void Feed(std::span<const InputEvent> queued, glm::vec2 screen, float delta);

  bool IsPressed() const { return _pressed; }

 private:
  glm::vec2 _position{0.0f};
  bool _pressed = false;
  bool _left = false;
  bool _right = false;
};

}  // namespace Engine
