#pragma once
// A clickable UI element. Raises onDown when a press begins on it, onExit when the held
// pointer leaves it, onUp when the press ends, and onClick when the press ends on it. While
// not interactable it ignores the pointer (but still blocks what lies below it). While
// pressed its target graphic (the Image or Text on the same node, unless set) is tinted.
#include <glm/vec4.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/PointerHandler.h"

namespace Engine {

class Graphic;
namespace Assets {
class FieldReader;
}

class Button : public Component, public PointerHandler {
 public:
  bool interactable = true;
  // Reached by the keyboard's focus (FocusNavigator); off for a backdrop that only catches
  // taps beside a menu.
  bool focusable = true;
  // Multiplies the target graphic's colour while pressed; white leaves it unchanged.
  glm::vec4 pressedTint{0.8f, 0.8f, 0.8f, 1.0f};
  // The graphic to tint; the node's own when left null.
  Graphic* targetGraphic = nullptr;

  Event<> onDown;
  Event<> onUp;
  Event<> onExit;
  Event<> onClick;

  bool IsPressed() const { return _pressed; }
  bool IsInteractable() const { return interactable; }
  void SetInteractable(bool value);

  void Awake() override;
  void OnDisable() override;
  void OnPointerDown(const PointerEventData& data) override;
  void OnPointerUp(const PointerEventData& data) override;
  void OnPointerExit(const PointerEventData& data) override;
  void OnPointerClick(const PointerEventData& data) override;

  void ReadFields(Assets::FieldReader& fields);

 private:
  void SetPressed(bool pressed);

  bool _pressed = false;
  bool _armed = false;  // a press began here; the next click is ours
};

}  // namespace Engine
