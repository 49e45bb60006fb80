#pragma once
// A polyline drawn as a round tube (the rope) or as a flat ribbon that turns to face the
// camera (searchlight beams). Geometry is built on the CPU into buffers the renderer reuses:
// once their capacity has grown, updating the points every frame allocates nothing.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Component.h"
#include "engine/core/Tintable.h"
#include "engine/render/Bounds.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RegisteredList.h"

namespace Engine::Assets {
class FieldReader;
}

namespace Engine {

enum class LineMode : std::uint8_t { Tube, Ribbon };

class LineRenderer : public Component, public Tintable {
 public:
  LineMode mode = LineMode::Tube;
  float startWidth = 0.1f;  // world units at the first point
  float endWidth = 0.1f;    // world units at the last point
  int tubeSides = 8;        // segments around a tube, at least 3
  // Points are in world space; false: in the node's local space.
  bool useWorldSpace = true;

  void SetPositions(std::span<const glm::vec3> positions);
  std::span<const glm::vec3> Positions() const { return _positions; }
  std::size_t PositionCount() const { return _positions.size(); }
  void SetWidth(float start, float end);

  const std::shared_ptr<const Material>& GetSharedMaterial() const { return _material; }
  void SetSharedMaterial(std::shared_ptr<const Material> material);
  glm::vec4 GetColor() const override { return _colorOverride ? *_colorOverride : _material->color; }
  void SetColor(const glm::vec4& color) override { _colorOverride = color; }

  // Rebuilds the geometry (world space) for a viewer at `viewPosition`; ribbons face it,
  // tubes ignore it. The renderer calls this once per frame before drawing.
  void BuildGeometry(const glm::vec3& viewPosition);
  const std::vector<MeshVertex>& Vertices() const { return _vertices; }
  const std::vector<std::uint32_t>& Indices() const { return _indices; }
  Bounds WorldBounds() const { return _bounds; }
  // Identifies the geometry buffer for the renderer's GPU cache; Version changes on rebuild.
  std::uint64_t GeometryId() const { return _geometryId; }
  std::uint32_t GeometryVersion() const { return _version; }

  // Authored: the public fields, width (both ends), positions, material, color.
  void ReadFields(Assets::FieldReader& fields);

  void OnEnable() override;
  void OnDisable() override;

  // Its place among the renderer's registered components.
  RegistrySlot& Slot() { return _slot; }

 private:
  void BuildTube(const glm::mat4& toWorld);
  void BuildRibbon(const glm::mat4& toWorld, const glm::vec3& viewPosition);
  float WidthAt(std::size_t index) const;

  std::vector<glm::vec3> _positions;
  std::vector<MeshVertex> _vertices;
  std::vector<std::uint32_t> _indices;
  Bounds _bounds;
  std::shared_ptr<const Material> _material = Material::Default();
  std::optional<glm::vec4> _colorOverride;
  std::uint64_t _geometryId = Mesh::NewGeometryId();
  std::uint32_t _version = 0;
  RegistrySlot _slot;
};

}  // namespace Engine
