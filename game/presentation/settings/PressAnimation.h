#pragma once
// How a press button's face moves: to an anchored y (the local y of a face anchored at its
// parent's pivot) at a constant speed, linearly. One asset for the sink on touch, one for the
// rise on release.
//
// A settings asset (settings/ui/press_down): { "endValue": -8, "speed": 160 }.
#include "engine/tween/Tween.h"

namespace Engine {
class RectTransform;
namespace Assets {
class FieldReader;
}
}  // namespace Engine

namespace Packages::UI::Button::Scripts {

class PressAnimation {
 public:
  // The anchored y the rectangle moves to, reference pixels.
  float endValue = 0.0f;
  // Reference pixels per second; above 0. The duration follows from the distance.
  float speed = 100.0f;

  // Starts the move of `rect`'s local y and returns it.
  Engine::Tween Use(Engine::RectTransform& rect) const;

  void ReadFields(Engine::Assets::FieldReader& fields);
};

}  // namespace Packages::UI::Button::Scripts
