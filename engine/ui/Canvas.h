#pragma once
// The root of a screen-space UI tree. Its node is placed at the screen's centre (its pivot)
// and scaled by ScaleFactor, so that its children are laid out in reference pixels and end
// up in screen pixels from the bottom-left. Put it on a root node (or under nodes with no transform of their
// own); every UI node below it carries a RectTransform.
//
// Scaling follows the screen's shorter side: on a 1080 x 1920 screen with the 540 x 960
// reference, everything is twice its reference size.
#include <glm/vec2.hpp>

#include "engine/core/Component.h"

namespace Engine {

namespace Assets {
class FieldReader;
}

class Canvas : public Component {
 public:
  // Reference pixels of the design; the shorter sides are compared.
  glm::vec2 referenceResolution{540.0f, 960.0f};
  // Canvases draw in ascending order (equal: in order of enabling) and take the pointer in
  // the reverse order.
  int sortOrder = 0;

  // The canvas rectangle's pivot: a centred child's local position is its anchored position.
  static constexpr glm::vec2 kPivot{0.5f, 0.5f};

  // Screen pixels per reference pixel.
  float ScaleFactor() const;
  // The screen in reference pixels.
  glm::vec2 Size() const;
  // The screen in pixels (from the UiSystem, the renderer's target when there is one).
  glm::vec2 ScreenSize() const;

  // Places and scales the canvas node for the current screen (UiSystem, every frame).
  void ApplyScreen();

  void OnEnable() override;
  void OnDisable() override;
  void ReadFields(Assets::FieldReader& fields);
};

}  // namespace Engine
