/*
 * Maps SDL mouse, touch, key and controller events to the engine's pointer and key events. Feed
 * sends left stick motion through StickEvents, since one motion can give two key events, and other
 * events through Translate, which gives at most one. The mouse and the finger share a single
 * pointer owner: a down claims it, the matching up or a forced release frees it, and further downs
 * are dropped in between. Positions are computed from the last SetDisplay values, so those must
 * follow changes of the drawable.
 */
#include "engine/input/SdlInputTranslator.h"

#include <SDL.h>

#include "engine/input/Input.h"

namespace Engine {

void SdlInputTranslator::SetDisplay(glm::vec2 drawableSize, float pixelsPerPoint, glm::vec2 pictureOrigin) {
  _drawableSize = drawableSize;
  // A zero or negative ratio falls back to 1; otherwise mouse positions would collapse onto one
  // point or be mirrored.
  _pixelsPerPoint = pixelsPerPoint > 0.0f ? pixelsPerPoint : 1.0f;
  _pictureOrigin = pictureOrigin;
}

glm::vec2 SdlInputTranslator::FromWindowPoints(float x, float y) const {
  // The scaling comes before the flip because the drawable's height is in pixels: with 2 pixels
  // per point, a 1080 by 1920 drawable and a zero origin, window point (100, 200) becomes (200,
  // 1520).
  return glm::vec2(x * _pixelsPerPoint, _drawableSize.y - y * _pixelsPerPoint) - _pictureOrigin;
}

glm::vec2 SdlInputTranslator::FromNormalized(float x, float y) const {
  // SDL gives finger positions as fractions of the window, so pixelsPerPoint plays no part: (0.5,
  // 0.25) on a 540 by 960 drawable with a zero origin becomes (270, 720).
  return glm::vec2(x * _drawableSize.x, (1.0f - y) * _drawableSize.y) - _pictureOrigin;
}

std::optional<InputEvent> SdlInputTranslator::Translate(const void* sdlEvent) {
  if (!sdlEvent) return std::nullopt;
  const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
  using Type = InputEvent::Type;
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return std::nullopt;
      const glm::vec2 p = FromWindowPoints(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      if (e.type == SDL_MOUSEBUTTONDOWN) {
        if (_owner != Owner::None) return std::nullopt;
        _owner = Owner::Mouse;
        _lastPosition = p;
        return InputEvent::Pointer(Type::PointerDown, p);
      }
      // An up whose press was not taken, or was already ended by a forced release, is dropped, so
      // one down is not followed by two ups.
      if (_owner != Owner::Mouse) return std::nullopt;
      _owner = Owner::None;
      _lastPosition = p;
      return InputEvent::Pointer(Type::PointerUp, p);
    }
    case SDL_MOUSEMOTION:
      // Motion with no owner still passes, so a hovering mouse produces moves without a press.
      if (e.motion.which == SDL_TOUCH_MOUSEID || _owner == Owner::Finger) return std::nullopt;
      _lastPosition = FromWindowPoints(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
      return InputEvent::Pointer(Type::PointerMove, _lastPosition);
    case SDL_FINGERDOWN: {
      if (_owner != Owner::None) return std::nullopt;
      _owner = Owner::Finger;
      _touchId = e.tfinger.touchId;
      _fingerId = e.tfinger.fingerId;
      _lastPosition = FromNormalized(e.tfinger.x, e.tfinger.y);
      return InputEvent::Pointer(Type::PointerDown, _lastPosition);
    }
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Both ids must match the finger that claimed the pointer. A second finger already down does
      // not take over when the first lifts; it has to touch down again.
      if (_owner != Owner::Finger || e.tfinger.touchId != _touchId || e.tfinger.fingerId != _fingerId)
        return std::nullopt;
      const glm::vec2 p = FromNormalized(e.tfinger.x, e.tfinger.y);
      _lastPosition = p;
      if (e.type == SDL_FINGERMOTION) return InputEvent::Pointer(Type::PointerMove, p);
      _owner = Owner::None;
      return InputEvent::Pointer(Type::PointerUp, p);
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Auto-repeat is not a new press.
      if (e.key.repeat != 0) return std::nullopt;
      const Key key = KeyFromSdl(e.key.keysym.sym);
      if (key == Key::Unknown) return std::nullopt;
      return InputEvent::KeyEvent(e.type == SDL_KEYDOWN ? Type::KeyDown : Type::KeyUp, key);
    }
    case SDL_WINDOWEVENT:
      if (e.window.event != SDL_WINDOWEVENT_FOCUS_LOST) return std::nullopt;
      return ReleaseHeldPointer();
    case SDL_APP_WILLENTERBACKGROUND:
      return ReleaseHeldPointer();
    // Here `which` is a device index, as SDL_GameControllerOpen expects. SDL reports buttons and
    // axes only for controllers that have been opened.
    case SDL_CONTROLLERDEVICEADDED:
      // Kept open for the process's life (SDL closes them at exit); a replugged controller
      // is announced and opened again.
      SDL_GameControllerOpen(e.cdevice.which);
      return std::nullopt;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const Key key = KeyFromControllerButton(e.cbutton.button);
      if (key == Key::Unknown) return std::nullopt;
      return InputEvent::KeyEvent(e.type == SDL_CONTROLLERBUTTONDOWN ? Type::KeyDown : Type::KeyUp, key);
    }
    default:
      return std::nullopt;
  }
}

std::optional<InputEvent> SdlInputTranslator::ReleaseHeldPointer() {
  // A finger lifted (or a button released) while the app is in the background never comes
  // back as an up event; without this the pointer would stay held after the return.
  if (_owner == Owner::None) return std::nullopt;
  // Clearing the owner makes Translate ignore a real up that still arrives later.
  _owner = Owner::None;
  return InputEvent::Pointer(InputEvent::Type::PointerUp, _lastPosition);
}

int SdlInputTranslator::StickEvents(int value, InputEvent (&out)[2]) {
  using Type = InputEvent::Type;
  Key wanted = _stickKey;
  // Between the two thresholds no branch applies and the current key stays: from rest, 17000
  // presses Right, 12000 keeps it and 9000 releases it.
  if (value <= -kStickPress)
    wanted = Key::Left;
  else if (value >= kStickPress)
    wanted = Key::Right;
  else if (value > -kStickRelease && value < kStickRelease)
    wanted = Key::Unknown;
  if (wanted == _stickKey) return 0;
  int count = 0;
  // The release goes out before the new press, so a swing from Right to Left never shows both
  // arrows held, which KeyboardPointer would read as no drag.
  if (_stickKey != Key::Unknown) out[count++] = InputEvent::KeyEvent(Type::KeyUp, _stickKey);
  if (wanted != Key::Unknown) out[count++] = InputEvent::KeyEvent(Type::KeyDown, wanted);
  _stickKey = wanted;
  return count;
}

bool SdlInputTranslator::Feed(const void* sdlEvent) {
  if (sdlEvent) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
    if (e.type == SDL_CONTROLLERAXISMOTION) {
      if (e.caxis.axis != SDL_CONTROLLER_AXIS_LEFTX) return false;
      InputEvent events[2];
      const int count = StickEvents(e.caxis.value, events);
      for (int i = 0; i < count; ++i) Input::Queue(events[i]);
      return count > 0;
    }
  }
  const std::optional<InputEvent> event = Translate(sdlEvent);
  if (event) Input::Queue(*event);
  return event.has_value();
}

Key SdlInputTranslator::KeyFromControllerButton(std::uint8_t button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
      return Key::Space;
    case SDL_CONTROLLER_BUTTON_B:
    case SDL_CONTROLLER_BUTTON_START:
      return Key::Escape;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return Key::Left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return Key::Right;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return Key::Up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return Key::Down;
    default:
      return Key::Unknown;
  }
}

// Matches keycodes, not scancodes, so the letters follow the player's keyboard layout rather than
// the place of the key.
Key SdlInputTranslator::KeyFromSdl(std::int32_t keycode) {
  switch (keycode) {
    case SDLK_LEFT:
      return Key::Left;
    case SDLK_RIGHT:
      return Key::Right;
    case SDLK_UP:
      return Key::Up;
    case SDLK_DOWN:
      return Key::Down;
    case SDLK_a:
      return Key::A;
    case SDLK_d:
      return Key::D;
    case SDLK_s:
      return Key::S;
    case SDLK_w:
      return Key::W;
    case SDLK_p:
      return Key::P;
    case SDLK_r:
      return Key::R;
    case SDLK_m:
      return Key::M;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:  // a phone's Back
      return Key::Escape;
    case SDLK_F11:
      return Key::F11;
    case SDLK_SPACE:
      return Key::Space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Key::Enter;
    case SDLK_BACKSPACE:
      return Key::Backspace;
    case SDLK_TAB:
      return Key::Tab;
    default:
      return Key::Unknown;
  }
}

}  // namespace Engine
