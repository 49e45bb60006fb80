#pragma once
// Triangle mesh kept on the CPU; the renderer uploads it to the GPU on first use and again
// whenever its version changes. Meshes are shared (std::shared_ptr) between renderers.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/render/Bounds.h"

namespace Engine {

struct MeshVertex {
  glm::vec3 position;
  glm::vec3 normal;
  glm::vec2 uv;
};

class Mesh {
 public:
  Mesh();
  Mesh(std::vector<MeshVertex> vertices, std::vector<std::uint32_t> indices, std::string name = {});

  const std::string& Name() const { return _name; }
  const std::vector<MeshVertex>& Vertices() const { return _vertices; }
  const std::vector<std::uint32_t>& Indices() const { return _indices; }
  // Local-space box around every vertex.
  const Bounds& LocalBounds() const { return _bounds; }

  // How far (pixels) the facets of the level drawn for an object may stray from the true
  // surface on screen. Measured at phone size on the robber, the officers, the helicopter and
  // the car side by side: on a smoothly shaded round surface (sphere, capsule, rounded box)
  // a stray of a pixel and a half does not show, its outline running over the many vertices
  // of its rings; the flat circle of a cylinder's or a cone's cap seen face on (the car's
  // wheels) is its polygon, corners and all, and shows them past one pixel.
  static constexpr float kFacetTolerancePixels = 1.5f;
  static constexpr float kRimTolerancePixels = 1.0f;

  // A coarser copy of this mesh, for objects on which one unit of the mesh's own space
  // (along its curved axes) spans at most `maxPixelsPerUnit` pixels on screen: small enough
  // that its facets stray from the true surface by the tolerance above at most. Curved
  // primitives come with these.
  struct DetailLevel {
    std::shared_ptr<const Mesh> mesh;
    float maxPixelsPerUnit = 0.0f;
  };
  // Levels from the finest to the coarsest (decreasing maxPixelsPerUnit). `curvedAxes`: 1 for
  // each local axis its curves bend across, 0 for one they only run along (a cylinder's
  // circles lie in X and Z: a longer cylinder needs no more segments).
  void SetDetailLevels(std::vector<DetailLevel> levels, glm::vec3 curvedAxes = glm::vec3(1.0f)) {
    _levels = std::move(levels);
    _curvedAxes = curvedAxes;
  }
  const std::vector<DetailLevel>& DetailLevels() const { return _levels; }
  const glm::vec3& CurvedAxes() const { return _curvedAxes; }
  // The coarsest level good enough at `pixelsPerUnit`; this mesh when none is.
  const Mesh& ForPixelsPerUnit(float pixelsPerUnit) const;

  // Replaces the geometry (bumps Version so the GPU copy is refreshed).
  void SetGeometry(std::vector<MeshVertex> vertices, std::vector<std::uint32_t> indices);

  // Unique for the life of the process; GPU caches key on it, never on the address.
  std::uint64_t Id() const { return _id; }
  std::uint32_t Version() const { return _version; }
  // A fresh id from the same sequence, for other geometry the renderer caches (lines).
  static std::uint64_t NewGeometryId();

  // --- procedural primitives, unit sized and centred on the origin ----------------------
  // Shared instances by authored name: "box", "sphere", "cylinder", "capsule", "cone",
  // "quad", "roundedBox". Null for an unknown name.
  static std::shared_ptr<const Mesh> Primitive(std::string_view name);
  static const std::vector<std::string_view>& PrimitiveNames();

  static Mesh Box();                                      // 1 x 1 x 1
  static Mesh Sphere(int segments = 24, int rings = 16);  // diameter 1
  static Mesh Cylinder(int segments = 24);                // diameter 1, height 1 (Y)
  static Mesh Capsule(int segments = 24, int rings = 8);  // diameter 1, height 2 (Y)
  static Mesh Cone(int segments = 24);                    // base diameter 1 at y = -0.5, apex at y = 0.5
  static Mesh Quad();                                     // 1 x 1 in XY, facing -Z (towards a default camera)
  static Mesh RoundedBox(float radius = 0.15f, int cornerSegments = 4);  // 1 x 1 x 1

 private:
  void Analyse();  // the bounds

  std::string _name;
  std::vector<MeshVertex> _vertices;
  std::vector<std::uint32_t> _indices;
  Bounds _bounds;
  std::vector<DetailLevel> _levels;
  glm::vec3 _curvedAxes{1.0f};
  std::uint64_t _id;
  std::uint32_t _version = 1;
};

}  // namespace Engine
