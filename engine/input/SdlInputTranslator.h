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
  // Translate, then queue it into Input; returns whether something was queued.
  bool Feed(const void* sdlEvent);

  // Forgets the pointer's owner (e.g. after the window lost focus mid-press).
  void Reset() { _owner = Owner::None; }

  // Key for an SDL keycode (SDL_Keycode), Key::Unknown for keys we do not use.
  static Key KeyFromSdl(std::int32_t keycode);

 private:
  enum class Owner { None, Mouse, Finger };

  glm::vec2 FromWindowPoints(float x, float y) const;
  glm::vec2 FromNormalized(float x, float y) const;
  std::optional<InputEvent> ReleaseHeldPointer();

  glm::vec2 _drawableSize{540.0f, 960.0f};
  float _pixelsPerPoint = 1.0f;
  glm::vec2 _pictureOrigin{0.0f};
  Owner _owner = Owner::None;
  glm::vec2 _lastPosition{0.0f};  // of the pointer's owner, for a forced release
  std::int64_t _touchId = 0;
  std::int64_t _fingerId = 0;
};

}  // namespace Engine
