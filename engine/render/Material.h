#pragma once
// How a surface looks: colour, emission, transparency and whether the light affects it.
// Materials are shared between renderers (std::shared_ptr<const Material>); a renderer's
// colour override (MeshRenderer::SetColor) changes one object without touching the material.
// Authored as JSON in assets/materials/*.json:
//   { "color": [r, g, b] or [r, g, b, a], "alpha": 1, "emissive": [r, g, b],
//     "mode": "opaque" | "transparent" | "additive", "lit": true }
#include <cstdint>
#include <memory>
#include <string>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <nlohmann/json_fwd.hpp>

namespace Engine {

enum class BlendMode : std::uint8_t {
  Opaque,       // depth-written, drawn first, batched
  Transparent,  // alpha blended, sorted back to front, no depth write
  Additive,     // adds its colour times alpha (glows, beams), no depth write
};

class Material {
 public:
  Material();
  // A copy is a new material (its own Id), so a variant made by copying never batches with
  // the original.
  Material(const Material& other);
  Material& operator=(const Material& other);

  std::string name;
  glm::vec4 color{1.0f};     // linear RGBA in [0, 1]; a is the opacity
  glm::vec3 emissive{0.0f};  // added after lighting, unaffected by fog's darkening
  BlendMode mode = BlendMode::Opaque;
  bool lit = true;  // false: colour as is, no light or ambient

  // Unique for the process; the renderer sorts batches by it.
  std::uint32_t Id() const { return _id; }

  // A material from its JSON description. Throws MaterialError naming the JSON path of the
  // first bad field ("/color/2: expected a number").
  static Material FromJson(const nlohmann::json& json);

  // The material used where none is set: opaque, lit, light grey.
  static std::shared_ptr<const Material> Default();

 private:
  std::uint32_t _id;
};

// A bad field in a material description. path is a JSON pointer into the description.
struct MaterialError {
  std::string path;
  std::string message;
};

bool ParseBlendMode(const std::string& text, BlendMode& out);

}  // namespace Engine
