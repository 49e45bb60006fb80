#pragma once
// A pressable UI button: its face (a child rectangle) sinks on touch and rises on release or
// when the finger slides off, and it raises downHandler / upHandler for whoever listens.
// Receives the pointer from the UI like any button; put it on the node that takes the
// pointer, with the moving face below it (a face that is itself the pointer target would
// slide away from under the finger).
//
// Authored: "interactable", "button" ("@Face:RectTransform", required), "downAnimation",
// "upAnimation" ("settings/ui/press_down", required).
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/tween/Tween.h"
#include "engine/ui/PointerHandler.h"

namespace Engine {
class RectTransform;
namespace Assets {
class FieldReader;
}
}  // namespace Engine

namespace Packages::UI::Button::Scripts {

class PressAnimation;

class PressButton : public Engine::Component, public Engine::PointerHandler {
 public:
  bool interactable = true;
  // The rectangle that moves.
  Engine::RectTransform* button = nullptr;
  std::shared_ptr<const PressAnimation> downAnimation;
  std::shared_ptr<const PressAnimation> upAnimation;
  // Raised on a press, and on its release or exit, while interactable.
  Engine::Event<> downHandler;
  Engine::Event<> upHandler;

  bool IsPressed() const { return _isPressed; }
  void Lock() { interactable = false; }
  void Unlock() { interactable = true; }

  void OnEnable() override;
  void OnPointerDown(const Engine::PointerEventData& data) override;
  void OnPointerUp(const Engine::PointerEventData& data) override;
  void OnPointerExit(const Engine::PointerEventData& data) override;

  void ReadFields(Engine::Assets::FieldReader& fields);

 private:
  void Release();
  // Replaces the face's running move: two moves of one axis would fight, and a quick tap's
  // sink could end after its rise and leave the face down.
  void Animate(const PressAnimation* animation);

  bool _isPressed = false;
  Engine::Tween _move;
};

}  // namespace Packages::UI::Button::Scripts
