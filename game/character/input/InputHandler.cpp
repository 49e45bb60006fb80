#include "game/character/input/InputHandler.h"

#include "game/foundation/GameClock.h"

#include "engine/input/Input.h"
#include "engine/render/Camera.h"

namespace Gameplay::Character {

Engine::Event<> InputHandler::OnDown;
Engine::Event<InputResult> InputHandler::OnDrag;
Engine::Event<> InputHandler::OnUp;

glm::vec2 InputHandler::ScreenSize() {
  const Engine::Camera* camera = Engine::Camera::Main();
  return glm::vec2(camera ? camera->PixelSize() : Engine::Camera::kDefaultPixelSize);
}

void InputHandler::Awake() {
  const glm::vec2 size = ScreenSize();
  _ratio = size.y / size.x;
  _inputResult = InputResult{};
}

void InputHandler::Update() {
  const glm::vec2 pointer = Engine::Input::PointerPosition();
  const glm::vec3 position(pointer.x, pointer.y, 0.0f);
  if (Others::GameClock::Paused()) {
    if (_pressed && !Engine::Input::PointerHeld()) Release();
    return;
  }
  if (Engine::Input::PointerWentDown()) {
    Press(position);
    // A tap shorter than a frame: its release must still reach the listeners, or the move
    // state would keep pushing off as if the finger were down.
    if (Engine::Input::PointerWentUp() && !Engine::Input::PointerHeld()) Release();
  } else if (Engine::Input::PointerHeld()) {
    if (_pressed) Drag(position);
  } else if (Engine::Input::PointerWentUp()) {
    if (_pressed) Release();
  }
}

void InputHandler::Release() {
  _pressed = false;
  if (OnUp.HasHandlers()) OnUp.Raise();
}

void InputHandler::Press(const glm::vec3& position) {
  _downPosition = position;
  _lastPosition = position;
  _inputResult = InputResult{};
  _pressed = true;
  if (OnDown.HasHandlers()) OnDown.Raise();
}

void InputHandler::Drag(const glm::vec3& position) {
  _inputResult.DownDifference = position - _downPosition;
  const glm::vec2 movement(position.x - _lastPosition.x, position.y - _lastPosition.y);
  _inputResult.LastMouseDifference = movement;
  // The width is read at every step, the ratio was taken at creation: on an unchanged screen
  // this is the movement in screen heights (the steering's sensitivity is per screen height).
  _inputResult.LastNormalizedDifference = movement / ScreenSize().x / _ratio;
  _lastPosition = position;
  if (OnDrag.HasHandlers()) OnDrag.Raise(_inputResult);
}

}  // namespace Gameplay::Character
