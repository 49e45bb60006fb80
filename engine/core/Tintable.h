#pragma once
// Something with a colour that animations and tweens may change: mesh renderers, UI images,
// text. Colours are linear RGBA in [0, 1].
#include <glm/vec4.hpp>

namespace Engine {

class Tintable {
 public:
  virtual ~Tintable() = default;
  virtual glm::vec4 GetColor() const = 0;
  virtual void SetColor(const glm::vec4& color) = 0;
  float GetAlpha() const { return GetColor().a; }
  void SetAlpha(float alpha) {
    glm::vec4 color = GetColor();
    color.a = alpha;
    SetColor(color);
  }
};

}  // namespace Engine
