#pragma once
// Turns SDL events into InputEvents for Input::Queue. The header stays free of SDL so that
// code which only owns a translator needs no SDL headers; events are passed as the address
// of an SDL_Event.
//
// The pointer is the mouse's left button, or the first finger on a touch screen: later
// fingers are ignored while it is down, and the mouse events SDL synthesises from touches
// (which == SDL_TOUCH_MOUSEID) are dropped so that a touch is not seen twice. Positions are
// drawable pixels with the origin at the bottom-left (SDL's are top-left; mouse positions are
// window points, which pixelsPerPoint converts on high-DPI screens), counted from the corner
// of the picture when it does not fill the window. Losing the focus or going to the
// background while the pointer is held releases it (the real up may never arrive).
//
// A game controller plays like the keyboard: A is Space (hold to descend, press the focused
// button), the d-pad and the left stick are the arrows, Start and B are Escape (pause, back).
// The stick is a key with hysteresis: down past kStickPress, up again inside kStickRelease.
// Controllers are opened as SDL announces them.
#include <cstdint>
#include <optional>

#include <glm/vec2.hpp>

#include "engine/input/InputEvent.h"

namespace Engine {

class SdlInputTranslator {
 public:
  // drawableSize: pixels of the GL drawable; pixelsPerPoint: drawable width / window width;
  // pictureOrigin: the bottom-left corner of the picture in the drawable, pixels.
  void SetDisplay(glm::vec2 drawableSize, float pixelsPerPoint, glm::vec2 pictureOrigin = glm::vec2(0.0f));

  // The InputEvent for an SDL event, or nothing if the event is not input we use.
  std::optional<InputEvent> Translate(const void* sdlEvent);
  // Translate, then queue it into Input; returns whether something was queued. A stick
  // swung from one side to the other in one event queues the release and the new press.
  bool Feed(const void* sdlEvent);

  static constexpr int kStickPress = 16000;  // of SDL's +-32767
  static constexpr int kStickRelease = 10000;

  // Forgets the pointer's owner (e.g. after the window lost focus mid-press).
  void Reset() { _owner = Owner::None; }

  // Key for an SDL keycode (SDL_Keycode), Key::Unknown for keys we do not use.
  static Key KeyFromSdl(std::int32_t keycode);
  // Key for an SDL controller button (SDL_GameControllerButton), Key::Unknown for the rest.
  static Key KeyFromControllerButton(std::uint8_t button);

 private:
  enum class Owner { None, Mouse, Finger };

  glm::vec2 FromWindowPoints(float x, float y) const;
  glm::vec2 FromNormalized(float x, float y) const;
  std::optional<InputEvent> ReleaseHeldPointer();
  // The stick's key events for a new x value, at most a release and a press.
  int StickEvents(int value, InputEvent (&out)[2]);

  glm::vec2 _drawableSize{540.0f, 960.0f};
  float _pixelsPerPoint = 1.0f;
  glm::vec2 _pictureOrigin{0.0f};
  Owner _owner = Owner::None;
  glm::vec2 _lastPosition{0.0f};  // of the pointer's owner, for a forced release
  std::int64_t _touchId = 0;
  std::int64_t _fingerId = 0;
  Key _stickKey = Key::Unknown;  // Left or Right while the stick is pushed past kStickPress
};

}  // namespace Engine
