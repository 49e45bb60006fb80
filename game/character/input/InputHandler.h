#pragma once
// Turns the primary pointer (mouse button or first finger) into three static events, once a
// frame in Update: a press, a drag step with the movement of that frame, and a release. The
// events are raised whatever the game is doing, over the UI too; the move state listens while
// it is current.
//
// A scene component without authored fields: { "type": "InputHandler" }. Screen sizes come
// from the main camera's pixel size (the render target), the engine default without a camera.
#include <cstddef>  // Event.h uses std::max_align_t

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "game/character/input/InputResult.h"

namespace Gameplay::Character {

class InputHandler : public Engine::Component {
 public:
  // The pointer went down this frame.
  static Engine::Event<> OnDown;
  // The pointer is held (not in the frame of its press): one drag step, also without movement.
  static Engine::Event<InputResult> OnDrag;
  // The pointer went up this frame; also after a press released within the same frame.
  static Engine::Event<> OnUp;

  // Pointer position (pixels, bottom-left origin, z = 0) at the last press or drag step.
  const glm::vec3& LastPosition() const { return _lastPosition; }
  void SetLastPosition(const glm::vec3& position) { _lastPosition = position; }
  // Pointer position at the last press.
  const glm::vec3& DownPosition() const { return _downPosition; }
  void SetDownPosition(const glm::vec3& position) { _downPosition = position; }
  // The record of the last drag step (zeroed by each press).
  const InputResult& LastResult() const { return _inputResult; }
  // Screen height over width, taken once when the handler wakes.
  float Ratio() const { return _ratio; }

  void Awake() override;
  void Update() override;
  // Raises OnUp for the press that reached the listeners.
  void Release();

  // The screen size in pixels the handler measures against (at least 1 × 1).
  static glm::vec2 ScreenSize();

 private:
  void Press(const glm::vec3& position);
  void Drag(const glm::vec3& position);

  glm::vec3 _lastPosition{0.0f};
  glm::vec3 _downPosition{0.0f};
  InputResult _inputResult;
  float _ratio = 1.0f;
  // A press reached the listeners and its release has not. While the game is paused presses
  // are the pause card's, not the robber's: none starts, nothing drags, and only the release
  // of a press from before the pause goes through (the finger is up when the run goes on).
  bool _pressed = false;
};

}  // namespace Gameplay::Character
