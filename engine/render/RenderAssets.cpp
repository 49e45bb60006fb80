/*
 * Fills the render components from authored JSON fields and registers them, along with the
 * material loader, with the asset system. Each ReadFields overwrites only what the data mentions,
 * so absent optional keys keep their current values. Range checks mostly follow the reads, so they
 * judge the final mix of defaults and authored values. ReadMesh, ReadRange and ReadMaterial hold
 * the parsing that several components share. RegisterRenderAssets connects all this to the
 * database and the component registry.
 */
#include "engine/render/RenderAssets.h"

#include <string>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/FieldReader.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderEnumNames.h"
#include "engine/render/RenderSettings.h"

namespace Engine {

namespace {

// A primitive mesh by name; false when the key is absent.
bool ReadMesh(Assets::FieldReader& fields, std::string_view key, std::shared_ptr<const Mesh>& out) {
  const nlohmann::json* value = fields.Take(key);
  if (!value) return false;
  std::string names;
  for (std::string_view name : Mesh::PrimitiveNames())
    names += (names.empty() ? "" : ", ") + std::string(name);
  // The code below counts on Fail not returning: it reads the value as a string whatever its type
  // was.
  if (!value->is_string()) fields.Fail(key, "expected a mesh name (" + names + ")");
  out = Mesh::Primitive(value->get<std::string>());
  if (!out) fields.Fail(key, "unknown mesh \"" + value->get<std::string>() + "\"; known: " + names);
  return true;
}

// A number (a constant) or [min, max].
void ReadRange(Assets::FieldReader& fields, std::string_view key, ValueRange& out) {
  const nlohmann::json* value = fields.Take(key);
  if (!value) return;
  if (value->is_number()) {
    // A plain 5 becomes {5, 5}, which the particle code treats as a constant and returns without a
    // random draw.
    fields.ReadValue(*value, Assets::JsonPath(fields.Path(), key), out.min);
    out.max = out.min;
    return;
  }
  if (!value->is_array() || value->size() != 2) fields.Fail(key, "expected a number or [min, max]");
  glm::vec2 range;
  const Assets::JsonPath where(fields.Path(), key);
  fields.ReadValue(*value, where, range);
  // Reversed bounds are refused here, although sampling would swap them, so a mistyped range is
  // reported to whoever wrote it.
  if (range.x > range.y) fields.Fail(key, "min is greater than max");
  out = {range.x, range.y};
}

void ReadMaterial(Assets::FieldReader& fields, std::shared_ptr<const Material>& out) {
  std::shared_ptr<const Material> material;
  if (fields.Read("material", material)) out = material;
}

}  // namespace

void MeshRenderer::ReadFields(Assets::FieldReader& fields) {
  ReadMesh(fields, "mesh", _mesh);
  // Starting from the current material means an absent key hands the same one back to
  // SetSharedMaterial.
  std::shared_ptr<const Material> material = _material;
  ReadMaterial(fields, material);
  SetSharedMaterial(material);
  glm::vec4 color;
  if (fields.Read("color", color)) SetColor(color);
  fields.Read("occluder", occluder);
}

void Camera::ReadFields(Assets::FieldReader& fields) {
  fields.Read("fieldOfView", fieldOfView);
  fields.Read("nearClip", nearClip);
  fields.Read("farClip", farClip);
  // Checked after all three reads, so an authored nearClip is also compared with a farClip left at
  // its default, whatever order the keys come in.
  if (fieldOfView <= 0.0f || fieldOfView >= 180.0f)
    fields.Fail("fieldOfView", "expected degrees in (0, 180)");
  if (nearClip <= 0.0f || farClip <= nearClip) fields.Fail("farClip", "expected 0 < nearClip < farClip");
}

void RenderSettings::ReadFields(Assets::FieldReader& fields) {
  RenderEnvironment& e = environment;
  // One local serves all the colours; each is assigned only if its key was present, so a value
  // left from the key before never leaks into the next.
  glm::vec4 color;
  if (fields.Read("skyTopColor", color)) e.skyTopColor = color;
  if (fields.Read("skyBottomColor", color)) e.skyBottomColor = color;
  if (fields.Read("ambientColor", color)) e.ambientColor = color;
  if (fields.Read("lightColor", color)) e.lightColor = color;
  if (fields.Read("fogColor", color)) e.fogColor = color;
  fields.Read("lightDirection", e.lightDirection);
  fields.Read("fogMode", e.fogMode);
  fields.Read("fogStart", e.fogStart);
  fields.Read("fogEnd", e.fogEnd);
  fields.Read("fogDensity", e.fogDensity);
}

void LineRenderer::ReadFields(Assets::FieldReader& fields) {
  fields.Read("mode", mode);
  float width = 0.0f;
  // `width` sets both ends and has to be read first, so that the specific keys can override it:
  // width 0.2 with endWidth 0.05 tapers from 0.2 to 0.05.
  if (fields.Read("width", width)) startWidth = endWidth = width;
  fields.Read("startWidth", startWidth);
  fields.Read("endWidth", endWidth);
  fields.Read("tubeSides", tubeSides);
  fields.Read("useWorldSpace", useWorldSpace);
  std::vector<glm::vec3> positions;
  if (fields.Read("positions", positions)) SetPositions(positions);
  ReadMaterial(fields, _material);
  glm::vec4 color;
  if (fields.Read("color", color)) SetColor(color);
  // Fewer than three sides cannot enclose a tube. The check applies in every mode, not only when
  // tubes are drawn.
  if (tubeSides < 3) fields.Fail("tubeSides", "expected at least 3");
}

void ParticleBurst::ReadFields(Assets::FieldReader& fields) {
  fields.Read("time", time);
  // The count must be written out even though the struct has a default, while a missing time means
  // the start of the cycle.
  fields.Require("count", count);
  if (count < 0) fields.Fail("count", "expected a count of 0 or more");
}

void ColorKey::ReadFields(Assets::FieldReader& fields) {
  fields.Require("time", time);
  fields.Require("color", color);
}

void ParticleSystem::ReadFields(Assets::FieldReader& fields) {
  fields.Read("duration", duration);
  fields.Read("loop", loop);
  fields.Read("playOnAwake", playOnAwake);
  fields.Read("rateOverTime", rateOverTime);
  fields.Read("bursts", bursts);
  ReadRange(fields, "startLifetime", startLifetime);
  ReadRange(fields, "startSpeed", startSpeed);
  ReadRange(fields, "startSize", startSize);
  glm::vec4 color;
  if (fields.Read("startColor", color)) SetStartColor(color);
  fields.Read("colorOverLifetime", colorOverLifetime.keys);
  fields.Read("gravityModifier", gravityModifier);
  fields.Read("simulationSpace", simulationSpace);
  fields.Read("shape", shape);
  fields.Read("radius", shapeRadius);
  fields.Read("angle", shapeAngle);
  fields.Read("renderMode", renderMode);
  ReadMesh(fields, "mesh", _mesh);
  ReadMaterial(fields, _material);
  fields.Read("maxParticles", maxParticles);
  fields.Read("randomSeed", randomSeed);
  // Zero is allowed: Simulate then fires the bursts due at time 0 once and stops emitting.
  if (duration < 0.0f) fields.Fail("duration", "expected seconds, 0 or more");
  // This also bounds memory, since the system reserves room for maxParticles up front.
  if (maxParticles < 0 || maxParticles > 100000) fields.Fail("maxParticles", "expected 0..100000");
  // Evaluate takes the first key at or past the age, so keys out of order would give wrong
  // colours. Equal times pass and make a hard colour step. Bursts need no such check because
  // playback sorts them.
  for (std::size_t i = 1; i < colorOverLifetime.keys.size(); ++i)
    if (colorOverLifetime.keys[i].time < colorOverLifetime.keys[i - 1].time)
      fields.Fail("colorOverLifetime", "keys must be in order of time");
}

void RegisterRenderAssets(Assets::AssetDatabase& database, Assets::ComponentRegistry& components) {
  database.RegisterLoader<Material>(
      [](const nlohmann::json& json, Assets::LoadContext& context) -> std::shared_ptr<Material> {
        try {
          auto material = std::make_shared<Material>(Material::FromJson(json));
          // A material without a name of its own takes its asset path, so it can still be
          // identified.
          if (material->name.empty()) material->name = context.AssetPath();
          return material;
        } catch (const MaterialError& error) {
          // Passes on the path within the material's JSON where parsing failed. Nothing is
          // returned after it, so this too depends on Fail not returning.
          context.Fail(error.path, error.message);
        }
      });
  // These strings are the names the component types are registered under, so renaming one affects
  // the data that refers to it.
  components.Register<MeshRenderer>("MeshRenderer");
  components.Register<Camera>("Camera");
  components.Register<RenderSettings>("RenderSettings");
  components.Register<LineRenderer>("LineRenderer");
  components.Register<ParticleSystem>("ParticleSystem");
}

}  // namespace Engine
