#pragma once
// Something the UI draws on a RectTransform: the base of Image and Text. It has a colour
// (Tintable, so tweens and animation curves can fade it) and may be a pointer target.
#include <glm/vec4.hpp>

#include "engine/core/Component.h"
#include "engine/core/Tintable.h"
#include "engine/render/DrawList2D.h"

namespace Engine {

class RectTransform;
namespace Assets {
class FieldReader;
}
namespace detail {
class UiPainter;
}

// What a graphic needs to build its triangles.
struct UiBuildContext {
  detail::UiPainter& painter;
  TextureId fontTexture = 0;
};

class Graphic : public Component, public Tintable {
 public:
  // Linear RGBA in [0, 1].
  glm::vec4 color{1.0f};
  // Takes the pointer (blocks what lies below, and lets a parent's handler receive it).
  bool raycastTarget = true;

  glm::vec4 GetColor() const override { return color; }
  void SetColor(const glm::vec4& value) override { color = value; }

  // A multiplier over `color` that does not change it (a button's pressed tint).
  void SetTintMultiplier(const glm::vec4& tint) { _tint = tint; }
  const glm::vec4& TintMultiplier() const { return _tint; }
  glm::vec4 DrawColor() const { return color * _tint; }

  // The node's RectTransform (null if it has none: such a graphic draws nothing).
  RectTransform* Rect() const;

  // Appends the graphic's triangles (UiSystem, while building the frame's list).
  virtual void Build(UiBuildContext& context) const = 0;

 private:
  glm::vec4 _tint{1.0f};
  mutable RectTransform* _rect = nullptr;  // components are never removed from a node
};

}  // namespace Engine
