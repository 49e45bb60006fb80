#pragma once
// Per-frame states of the primary pointer and the keys, polled from anywhere.
//
// Events arrive between frames through Queue (the SDL translator, a script or a replay);
// BeginFrame, once at the start of each frame (InputSystem), turns the queued events into the
// frame's flags. The flags are built from the events, not by comparing the state before and
// after, so quick taps survive low frame rates:
//   press and release within one frame  -> WentDown and WentUp, Held false;
//   release then press within one frame -> WentDown and WentUp, Held true.
// The flags stay fixed for the whole frame. Poll them in Update, not FixedUpdate (which runs
// zero or several times a frame).
#include <span>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/input/InputEvent.h"

namespace Engine {

class Input {
 public:
  // --- pointer (mouse left button, or the first finger) --------------------------------
  static bool PointerWentDown() { return s_pointerWentDown; }
  static bool PointerHeld() { return s_pointerHeld; }
  static bool PointerWentUp() { return s_pointerWentUp; }
  // Drawable pixels from the bottom-left; the last known position when nothing moved.
  static glm::vec2 PointerPosition() { return s_pointerPosition; }

  // --- keys -----------------------------------------------------------------------------
  static bool KeyWentDown(Key key) { return Flag(s_keyWentDown, key); }
  static bool KeyHeld(Key key) { return Flag(s_keyHeld, key); }
  static bool KeyWentUp(Key key) { return Flag(s_keyWentUp, key); }

  // --- feeding --------------------------------------------------------------------------
  // Adds an event for the next BeginFrame. Does not allocate once the queue has grown to
  // the busiest frame seen (it starts with room for a few hundred events).
  static void Queue(const InputEvent& event);
  // Events queued so far for the coming frame (the recorder stores these).
  static std::span<const InputEvent> PendingEvents() { return s_queue; }
  // Events that built the current frame's flags.
  static std::span<const InputEvent> FrameEvents() { return s_frameEvents; }

  // Consumes the queue and builds this frame's flags. Call once a frame (InputSystem does).
  static void BeginFrame();

  // Everything released, queue emptied, pointer at the origin (tests).
  static void Reset();

 private:
  static constexpr int kKeyCount = static_cast<int>(Key::Count);
  static bool Flag(const bool (&flags)[kKeyCount], Key key) {
    const int index = static_cast<int>(key);
    return index > 0 && index < kKeyCount && flags[index];
  }
  static void Apply(const InputEvent& event);

  static std::vector<InputEvent> s_queue;
  static std::vector<InputEvent> s_frameEvents;
  static bool s_pointerWentDown, s_pointerHeld, s_pointerWentUp;
  static glm::vec2 s_pointerPosition;
  static bool s_keyWentDown[kKeyCount], s_keyHeld[kKeyCount], s_keyWentUp[kKeyCount];
};

}  // namespace Engine
