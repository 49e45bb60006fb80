#pragma once
// The look of a scene's world: sky gradient, ambient light, the one directional light and
// fog. The renderer uses the first enabled RenderSettings of its scene, or these defaults.
#include <cstdint>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Component.h"

namespace Engine::Assets {
class FieldReader;
}

namespace Engine {

enum class FogMode : std::uint8_t { None, Linear, Exponential };

struct RenderEnvironment {
  glm::vec3 skyTopColor{0.36f, 0.58f, 0.88f};
  glm::vec3 skyBottomColor{0.84f, 0.90f, 0.97f};
  glm::vec3 ambientColor{0.45f, 0.47f, 0.52f};
  // Direction the light travels, world space (need not be unit length).
  glm::vec3 lightDirection{0.3f, -0.8f, 0.5f};
  glm::vec3 lightColor{0.75f, 0.73f, 0.68f};
  FogMode fogMode = FogMode::None;
  glm::vec3 fogColor{0.84f, 0.90f, 0.97f};
  float fogStart = 20.0f;    // world units from the camera (linear)
  float fogEnd = 120.0f;     // world units from the camera (linear)
  float fogDensity = 0.01f;  // per world unit (exponential)
};

class RenderSettings : public Component {
 public:
  RenderEnvironment environment;

  void ReadFields(Assets::FieldReader& fields);
  void OnEnable() override;
  void OnDisable() override;
};

bool ParseFogMode(const char* text, FogMode& out);

}  // namespace Engine
