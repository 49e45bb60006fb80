/*
 * Creates materials blank, by copy or from JSON, and supplies the shared fallback one. Both
 * constructors draw a fresh id from one process-wide counter, while assignment copies only the
 * look. FromJson starts from a default material, overwrites the fields it finds and leaves by
 * throwing MaterialError at the first bad one, so a caller gets a complete material or none.
 */
#include "engine/render/Material.h"

#include <atomic>

#include <nlohmann/json.hpp>

#include "engine/core/JsonReader.h"

namespace Engine {

namespace {

// The atomic increment returns the old value, so ids start at 1 and two threads creating materials
// cannot draw the same one.
std::uint32_t NextMaterialId() {
  static std::atomic<std::uint32_t> next{1};
  return next++;
}

float ReadNumber(const nlohmann::json& value, const std::string& path) {
  float number = 0.0f;
  if (!JsonReader::ToFloat(value, number))
    throw MaterialError{path, value.is_number() ? std::string("expected ") + JsonReader::kFloatRange
                                                : std::string("expected a number")};
  return number;
}

// [r, g, b] or [r, g, b, a]; `alpha` receives the fourth entry when present.
glm::vec3 ReadColor(const nlohmann::json& value, const std::string& path, float* alpha) {
  // Four entries pass only when the caller gave somewhere to put alpha; emissive passes null and
  // must have exactly three.
  const bool sizeOk = value.is_array() && (value.size() == 3 || (alpha && value.size() == 4));
  if (!sizeOk) throw MaterialError{path, alpha ? "expected [r, g, b] or [r, g, b, a]" : "expected [r, g, b]"};
  glm::vec3 rgb;
  for (int i = 0; i < 3; ++i)
    rgb[i] = ReadNumber(value[static_cast<std::size_t>(i)], path + "/" + std::to_string(i));
  if (alpha && value.size() == 4) *alpha = ReadNumber(value[3], path + "/3");
  return rgb;
}

}  // namespace

Material::Material() : _id(NextMaterialId()) {}

Material::Material(const Material& other)
    : name(other.name),
      color(other.color),
      emissive(other.emissive),
      mode(other.mode),
      lit(other.lit),
      _id(NextMaterialId()) {}

// _id is left out on purpose: the target keeps its own id, so batches sorted by it stay distinct.
Material& Material::operator=(const Material& other) {
  name = other.name;
  color = other.color;
  emissive = other.emissive;
  mode = other.mode;
  lit = other.lit;
  return *this;
}

// Matching is exact and case-sensitive; `out` is untouched when the text is unknown.
bool ParseBlendMode(const std::string& text, BlendMode& out) {
  if (text == "opaque")
    out = BlendMode::Opaque;
  else if (text == "transparent")
    out = BlendMode::Transparent;
  else if (text == "additive")
    out = BlendMode::Additive;
  else
    return false;
  return true;
}

Material Material::FromJson(const nlohmann::json& json) {
  if (!json.is_object()) throw MaterialError{"", "expected an object"};
  Material material;
  for (const auto& [key, value] : json.items()) {
    const std::string path = "/" + key;
    if (key == "color") {
      // Starts from the current alpha so a three-entry color keeps it. An earlier "alpha" of 0.5
      // survives [1, 0, 0], but [1, 0, 0, 0.8] replaces it with 0.8.
      float alpha = material.color.a;
      const glm::vec3 rgb = ReadColor(value, path, &alpha);
      material.color = glm::vec4(rgb, alpha);
    } else if (key == "alpha") {
      material.color.a = ReadNumber(value, path);
    } else if (key == "emissive") {
      material.emissive = ReadColor(value, path, nullptr);
    } else if (key == "mode") {
      if (!value.is_string() || !ParseBlendMode(value.get<std::string>(), material.mode))
        throw MaterialError{path, "expected \"opaque\", \"transparent\" or \"additive\""};
    } else if (key == "lit") {
      if (!value.is_boolean()) throw MaterialError{path, "expected true or false"};
      material.lit = value.get<bool>();
    } else if (key == "name") {
      if (!value.is_string()) throw MaterialError{path, "expected a string"};
      material.name = value.get<std::string>();
    } else {
      throw MaterialError{path, "unknown field (known: color, alpha, emissive, mode, lit, name)"};
    }
  }
  // Checked after the loop because both "color" and "alpha" can set the value.
  if (material.color.a < 0.0f || material.color.a > 1.0f)
    throw MaterialError{"/alpha", "expected a value in [0, 1]"};
  return material;
}

std::shared_ptr<const Material> Material::Default() {
  // Initialised once on first call, so renderers using the fallback share one material and one id.
  static const std::shared_ptr<const Material> material = [] {
    auto m = std::make_shared<Material>();
    m->name = "default";
    m->color = {0.8f, 0.8f, 0.8f, 1.0f};
    return m;
  }();
  return material;
}

}  // namespace Engine
