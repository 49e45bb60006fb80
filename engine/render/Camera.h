#pragma once
// A perspective camera on its node: the node's +Z is the view direction, +Y up (left-handed).
// Screen points are pixels from the bottom-left of the render target; their z is the
// distance in front of the camera along its forward axis (negative behind).
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"

namespace Engine::Assets {
class FieldReader;
}

namespace Engine {

struct Ray {
  glm::vec3 origin{0.0f};
  glm::vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
  glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClip = 0.3f;      // world units
  float farClip = 1000.0f;    // world units

  // Size of the render target in pixels. The renderer sets it from the drawable each frame;
  // headless it stays at the portrait default so projection works without a display.
  glm::ivec2 PixelSize() const { return _pixelSize; }
  void SetPixelSize(glm::ivec2 size);
  float Aspect() const;

  glm::mat4 ViewMatrix() const;
  glm::mat4 ProjectionMatrix() const;  // GL clip space (z in [-1, 1]), left-handed

  glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
  // (x, y) in pixels and z = depth in front of the camera; z = 0 is the camera position.
  glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
  // From the near plane through the pixel.
  Ray ScreenPointToRay(const glm::vec2& screen) const;

  // The enabled camera tagged "MainCamera", else the first enabled camera; null if none.
  static Camera* Main();

  void ReadFields(Assets::FieldReader& fields);
  void OnEnable() override;
  void OnDisable() override;

  static constexpr glm::ivec2 kDefaultPixelSize{540, 960};

 private:
  glm::ivec2 _pixelSize = kDefaultPixelSize;
};

}  // namespace Engine
