#include "game/presentation/settings/PressButton.h"

#include "engine/assets/FieldReader.h"
#include "engine/ui/RectTransform.h"
#include "game/presentation/settings/PressAnimation.h"

namespace Packages::UI::Button::Scripts {

void PressButton::ReadFields(Engine::Assets::FieldReader& fields) {
  fields.Read("interactable", interactable);
  fields.Require("button", button);
  fields.Require("downAnimation", downAnimation);
  fields.Require("upAnimation", upAnimation);
}

void PressButton::OnEnable() {
  // Shown again: the face at rest, whatever move was running when it was hidden. A press
  // still held stays held, so its release still raises the button and upHandler.
  _move.Kill();
  if (button) button->SetAnchoredPosition({0.0f, 0.0f});
}

void PressButton::Animate(const PressAnimation* animation) {
  _move.Kill();
  if (animation && button) _move = animation->Use(*button);
}

void PressButton::OnPointerDown(const Engine::PointerEventData&) {
  if (!interactable) return;
  _isPressed = true;
  Animate(downAnimation.get());
  if (downHandler.HasHandlers()) downHandler.Raise();
}

void PressButton::Release() {
  _isPressed = false;
  Animate(upAnimation.get());
  if (upHandler.HasHandlers()) upHandler.Raise();
}

void PressButton::OnPointerUp(const Engine::PointerEventData&) {
  if (!_isPressed || !interactable) return;
  Release();
}

void PressButton::OnPointerExit(const Engine::PointerEventData&) {
  if (!_isPressed || !interactable) return;
  Release();
}

}  // namespace Packages::UI::Button::Scripts
