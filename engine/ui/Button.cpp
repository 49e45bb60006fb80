#include "engine/ui/Button.h"

#include "engine/core/Node.h"
#include "engine/ui/Graphic.h"

namespace Engine {

void Button::Awake() {
  if (!targetGraphic) targetGraphic = GetNode().Get<Graphic>();
}

void Button::SetPressed(bool pressed) {
  _pressed = pressed;
  if (targetGraphic) targetGraphic->SetTintMultiplier(pressed ? pressedTint : glm::vec4(1.0f));
}

void Button::SetInteractable(bool value) {
  interactable = value;
  // Locked mid-press: the press is over for this button, without events.
  if (!value && _pressed) SetPressed(false);
  if (!value) _armed = false;
}

void Button::OnDisable() {
  if (_pressed) SetPressed(false);
  _armed = false;
}

void Button::OnPointerDown(const PointerEventData&) {
  _armed = false;
  if (!interactable) return;
  SetPressed(true);
  _armed = true;
  onDown.Raise();
}

void Button::OnPointerExit(const PointerEventData&) {
  if (!_pressed) return;
  if (targetGraphic) targetGraphic->SetTintMultiplier(glm::vec4(1.0f));
  onExit.Raise();
}

void Button::OnPointerUp(const PointerEventData&) {
  if (!_pressed) return;
  SetPressed(false);
  onUp.Raise();
}

void Button::OnPointerClick(const PointerEventData&) {
  // The up just before cleared _pressed; a click needs a press that began here while
  // interactable, and interactable still.
  const bool armed = _armed;
  _armed = false;
  if (armed && interactable) onClick.Raise();
}

}  // namespace Engine
