#include "game/presentation/settings/PressAnimation.h"

#include "engine/assets/FieldReader.h"
#include "engine/core/Node.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/RectTransform.h"

namespace Packages::UI::Button::Scripts {

void PressAnimation::ReadFields(Engine::Assets::FieldReader& fields) {
  fields.Require("endValue", endValue);
  fields.Require("speed", speed);
  // A speed of 0 would never arrive: the button would stay half-pressed.
  if (!(speed > 0.0f)) fields.Fail("speed", "expected a speed above 0 (reference pixels per second)");
}

Engine::Tween PressAnimation::Use(Engine::RectTransform& rect) const {
  // Moves the anchored y, the value the press button's rest position (0, 0) is written in:
  // it equals the local y when the face is anchored at its parent's pivot, and stays right
  // when it is not.
  Engine::RectTransform* moved = &rect;
  return Engine::Tweens::To(
             rect.GetNode().GetScene(), [moved] { return moved->AnchoredPosition().y; },
             [moved](float y) {
               moved->SetAnchoredPosition({moved->AnchoredPosition().x, y});
             },
             endValue, speed, &rect.GetNode())
      .SetSpeedBased()
      .SetEase(Engine::Ease::Linear);
}

}  // namespace Packages::UI::Button::Scripts
