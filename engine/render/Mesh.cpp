#include "engine/render/Mesh.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/vec2.hpp>

namespace Engine {

namespace {

std::uint64_t NextMeshId() {
  static std::atomic<std::uint64_t> next{1};
  return next++;
}

// The renderer culls back faces and takes counter-clockwise on screen as front. In our
// left-handed frame a triangle seen from outside is counter-clockwise on screen when
// cross(b - a, c - a) points away from the viewer, i.e. against the outward normal. Rather
// than hand-order every generator, each triangle is turned to agree with its vertex normals.
void OrientTriangles(const std::vector<MeshVertex>& vertices, std::vector<std::uint32_t>& indices) {
  // The i + 2 bound skips one or two leftover indices instead of reading past the end.
  for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
    const MeshVertex& a = vertices[indices[i]];
    const MeshVertex& b = vertices[indices[i + 1]];
    const MeshVertex& c = vertices[indices[i + 2]];
    const glm::vec3 face = glm::cross(b.position - a.position, c.position - a.position);
    const glm::vec3 normal = a.normal + b.normal + c.normal;
    // Only the sign matters, so neither vector is normalized; swapping two corners reverses the
    // winding. For Quad's first triangle the edges (1, 0, 0) and (1, 1, 0) give face (0, 0, 1),
    // the summed normal is (0, 0, -3), the dot is -3 and the order stays.
    if (glm::dot(face, normal) > 0.0f) std::swap(indices[i + 1], indices[i + 2]);
  }
}

// Two triangles over the quad a-b-c-d (any winding; OrientTriangles fixes it).
void AddQuad(std::vector<std::uint32_t>& indices, std::uint32_t a, std::uint32_t b, std::uint32_t c,
             std::uint32_t d) {
  // Both triangles share the diagonal a-c, so the corners must be passed in order around the quad,
  // not crosswise.
  indices.insert(indices.end(), {a, b, c, a, c, d});
}

// A grid of (columns + 1) x (rows + 1) vertices made by `at(u, v)`, u and v in [0, 1].
template <typename F>
void AddGrid(std::vector<MeshVertex>& vertices, std::vector<std::uint32_t>& indices, int columns, int rows,
             F at) {
  // Indices are offset by the vertices already present, which lets Box append six grids to the
  // same lists.
  const auto base = static_cast<std::uint32_t>(vertices.size());
  for (int r = 0; r <= rows; ++r)
    for (int c = 0; c <= columns; ++c) {
      const float u = static_cast<float>(c) / columns, v = static_cast<float>(r) / rows;
      MeshVertex vertex = at(u, v);
      // Overwrites whatever uv `at` returned, which is why the generators leave it empty.
      vertex.uv = {u, v};
      vertices.push_back(vertex);
    }
  const auto stride = static_cast<std::uint32_t>(columns + 1);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      // Vertices lie row by row, so the one above i is i + stride. A 1 x 1 grid at base 0 has
      // stride 2 and yields the quad 0, 1, 3, 2.
      const std::uint32_t i = base + static_cast<std::uint32_t>(r) * stride + static_cast<std::uint32_t>(c);
      AddQuad(indices, i, i + 1, i + stride + 1, i + stride);
    }
}

// A flat disc of radius 0.5 at height y facing `normalY` (+1 up, -1 down).
void AddDisc(std::vector<MeshVertex>& vertices, std::vector<std::uint32_t>& indices, int segments, float y,
             float normalY) {
  const auto center = static_cast<std::uint32_t>(vertices.size());
  vertices.push_back({{0.0f, y, 0.0f}, {0.0f, normalY, 0.0f}, {0.5f, 0.5f}});
  // The rim has segments + 1 vertices, the last repeating the first, so the final triangle needs
  // no index wrap-around.
  for (int s = 0; s <= segments; ++s) {
    const float a = glm::two_pi<float>() * s / segments;
    const float x = 0.5f * std::cos(a), z = 0.5f * std::sin(a);
    vertices.push_back({{x, y, z}, {0.0f, normalY, 0.0f}, {x + 0.5f, z + 0.5f}});
  }
  for (int s = 0; s < segments; ++s)
    indices.insert(indices.end(), {center, center + 1 + static_cast<std::uint32_t>(s),
                                   center + 2 + static_cast<std::uint32_t>(s)});
}

Mesh Finish(std::vector<MeshVertex> vertices, std::vector<std::uint32_t> indices, std::string name) {
  OrientTriangles(vertices, indices);
  return Mesh(std::move(vertices), std::move(indices), std::move(name));
}

}  // namespace

// Shares the counter used by the constructors, so geometry that is not a Mesh cannot collide with
// a mesh in a cache keyed on these ids.
std::uint64_t Mesh::NewGeometryId() { return NextMeshId(); }

Mesh::Mesh() : _id(NextMeshId()) {}

Mesh::Mesh(std::vector<MeshVertex> vertices, std::vector<std::uint32_t> indices, std::string name)
    : _name(std::move(name)),
      _vertices(std::move(vertices)),
      _indices(std::move(indices)),
      _id(NextMeshId()) {
  Analyse();
}

// The id stays the same and only the version moves, so a cache can refresh its existing entry.
void Mesh::SetGeometry(std::vector<MeshVertex> vertices, std::vector<std::uint32_t> indices) {
  _vertices = std::move(vertices);
  _indices = std::move(indices);
  Analyse();
  ++_version;
}

void Mesh::Analyse() {
  if (_vertices.empty()) {
    _bounds = {};
    return;
  }
  _bounds = {_vertices[0].position, _vertices[0].position};
  for (const MeshVertex& v : _vertices) _bounds.Encapsulate(v.position);
}

const Mesh& Mesh::ForPixelsPerUnit(float pixelsPerUnit) const {
  const Mesh* best = this;
  for (const DetailLevel& level : _levels)
    if (pixelsPerUnit <= level.maxPixelsPerUnit) best = level.mesh.get();
  return *best;
}

namespace {

// How far (local units) a primitive's point `p` lies from the true surface it stands for.
using SurfaceGap = float (*)(const glm::vec3& p);

// The cylinder: a circle of radius 0.5 about Y at every height, capped at y = -0.5 and 0.5.
// Off its side the gap is measured across Y, at the point's own height: what a faceted side
// shows of itself in its outline.
float CylinderGap(const glm::vec3& p) {
  const float across = 0.5f - glm::length(glm::vec2(p.x, p.z));
  return std::min(std::abs(across), 0.5f - std::abs(p.y));
}

// The cone's side narrows from radius 0.5 at y = -0.5 to its apex at y = 0.5; measured across
// Y like the cylinder's, which bounds the distance to the slanted side from above.
float ConeGap(const glm::vec3& p) {
  const float across = 0.5f * (0.5f - p.y) - glm::length(glm::vec2(p.x, p.z));
  return std::min(std::abs(across), std::abs(p.y + 0.5f));
}

float SphereGap(const glm::vec3& p) { return std::abs(0.5f - glm::length(p)); }

// Points within 0.5 of the segment from y = -0.5 to y = 0.5.
float CapsuleGap(const glm::vec3& p) {
  const glm::vec3 axis(0.0f, glm::clamp(p.y, -0.5f, 0.5f), 0.0f);
  return std::abs(0.5f - glm::distance(p, axis));
}

constexpr float kRoundedBoxRadius = 0.15f;

// The unit box with its edges and corners rounded by kRoundedBoxRadius.
float RoundedBoxGap(const glm::vec3& p) {
  const glm::vec3 q = glm::abs(p) - glm::vec3(0.5f - kRoundedBoxRadius);
  const float distance = glm::length(glm::max(q, glm::vec3(0.0f))) +
                         std::min(std::max({q.x, q.y, q.z}), 0.0f) - kRoundedBoxRadius;
  return std::abs(distance);
}

// The farthest any point of `mesh`'s triangles lies from the surface: sampled on a grid of
// barycentric points, the edges' midpoints among them, where a chord sags most (a flat
// facet is farthest from a convex surface at its middle, or its longest edge's).
float LargestStray(const Mesh& mesh, SurfaceGap gap) {
  constexpr int kSteps = 4;
  const auto& vertices = mesh.Vertices();
  const auto& indices = mesh.Indices();
  float stray = 0.0f;
  for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
    const glm::vec3& a = vertices[indices[i]].position;
    const glm::vec3& b = vertices[indices[i + 1]].position;
    const glm::vec3& c = vertices[indices[i + 2]].position;
    for (int u = 0; u <= kSteps; ++u)
      for (int v = 0; u + v <= kSteps; ++v) {
        const float fu = static_cast<float>(u) / kSteps, fv = static_cast<float>(v) / kSteps;
        stray = std::max(stray, gap(a + fu * (b - a) + fv * (c - a)));
      }
    stray = std::max(stray, gap((a + b + c) / 3.0f));
  }
  return stray;
}

// The level `mesh`, drawn where its largest stray spans at most `tolerancePixels`.
Mesh::DetailLevel MeasuredLevel(Mesh mesh, SurfaceGap gap, float tolerancePixels) {
  const float stray = LargestStray(mesh, gap);
  return {std::make_shared<const Mesh>(std::move(mesh)), tolerancePixels / std::max(stray, 1e-6f)};
}

// The full-detail primitive `make(24)`, with levels of 16, 12 and 8 segments around its
// circles (of radius 0.5: every curved primitive is one unit across).
template <typename Make>
Mesh RoundPrimitive(Make make, SurfaceGap gap, glm::vec3 curvedAxes, float tolerancePixels) {
  Mesh mesh = make(24);
  std::vector<Mesh::DetailLevel> levels;
  for (int segments : {16, 12, 8}) levels.push_back(MeasuredLevel(make(segments), gap, tolerancePixels));
  mesh.SetDetailLevels(std::move(levels), curvedAxes);
  return mesh;
}

// Rounded boxes round their edges with quarter circles; the full box has 4 segments in each
// half of a quarter (one half on each face), its levels 3, 2 and 1.
Mesh RoundedBoxPrimitive() {
  Mesh mesh = Mesh::RoundedBox(kRoundedBoxRadius);
  std::vector<Mesh::DetailLevel> levels;
  for (int segments : {3, 2, 1})
    levels.push_back(MeasuredLevel(Mesh::RoundedBox(kRoundedBoxRadius, segments), RoundedBoxGap,
                                   Mesh::kFacetTolerancePixels));
  mesh.SetDetailLevels(std::move(levels));
  return mesh;
}

}  // namespace

// Primitive compares against its own literals, so a new shape must be added both here and there.
const std::vector<std::string_view>& Mesh::PrimitiveNames() {
  static const std::vector<std::string_view> names = {"box",  "sphere", "cylinder",  "capsule",
                                                      "cone", "quad",   "roundedBox"};
  return names;
}

std::shared_ptr<const Mesh> Mesh::Primitive(std::string_view name) {
  // Built once each and kept for the process: every renderer of a primitive shares it.
  // Cylinders and cones curve only across their Y axis: their length needs no segments.
  constexpr glm::vec3 kAcrossY(1.0f, 0.0f, 1.0f);
  static std::map<std::string, std::shared_ptr<const Mesh>, std::less<>> cache;
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  Mesh mesh;
  if (name == "box")
    mesh = Box();
  else if (name == "sphere")
    // An even number of rings, so one runs round the equator (the sphere keeps its width).
    mesh = RoundPrimitive([](int segments) { return Sphere(segments, (segments * 2 / 3 + 1) / 2 * 2); },
                          SphereGap, glm::vec3(1.0f), kFacetTolerancePixels);
  else if (name == "cylinder")
    mesh = RoundPrimitive([](int segments) { return Cylinder(segments); }, CylinderGap, kAcrossY,
                          kRimTolerancePixels);
  else if (name == "capsule")
    mesh = RoundPrimitive([](int segments) { return Capsule(segments, std::max(segments / 3, 2)); },
                          CapsuleGap, glm::vec3(1.0f), kFacetTolerancePixels);
  else if (name == "cone")
    mesh =
        RoundPrimitive([](int segments) { return Cone(segments); }, ConeGap, kAcrossY, kRimTolerancePixels);
  else if (name == "quad")
    mesh = Quad();
  else if (name == "roundedBox")
    mesh = RoundedBoxPrimitive();
  else
    return nullptr;
  auto shared = std::make_shared<const Mesh>(std::move(mesh));
  cache.emplace(std::string(name), shared);
  return shared;
}

// Faces do not share vertices, so each corner exists three times with a different normal: 6 faces
// of 4 make 24 vertices, and the edges stay sharp.
Mesh Mesh::Box() {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;
  for (int axis = 0; axis < 3; ++axis)
    for (float side : {-1.0f, 1.0f}) {
      glm::vec3 n(0.0f);
      n[axis] = side;
      // The two other axes in cyclic order span the face: for axis 1 (Y), u runs along Z and v
      // along X.
      const int ua = (axis + 1) % 3, va = (axis + 2) % 3;
      AddGrid(vertices, indices, 1, 1, [&](float u, float v) {
        glm::vec3 p(0.0f);
        p[axis] = 0.5f * side;
        p[ua] = u - 0.5f;
        p[va] = v - 0.5f;
        return MeshVertex{p, n, {}};
      });
    }
  return Finish(std::move(vertices), std::move(indices), "box");
}

Mesh Mesh::Sphere(int segments, int rings) {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;
  // v runs from the bottom pole to the top. The first and last columns coincide in position but
  // keep u = 0 and u = 1, so a texture can wrap without a smeared column.
  AddGrid(vertices, indices, segments, rings, [](float u, float v) {
    const float theta = u * glm::two_pi<float>(), phi = v * glm::pi<float>();
    const glm::vec3 n(std::sin(phi) * std::cos(theta), -std::cos(phi), std::sin(phi) * std::sin(theta));
    return MeshVertex{n * 0.5f, n, {}};
  });
  // The pole rows collapse to points; their degenerate triangles are harmless but drop them
  // so triangle counts stay honest.
  std::vector<std::uint32_t> kept;
  kept.reserve(indices.size());
  for (std::size_t i = 0; i < indices.size(); i += 3) {
    const glm::vec3 &a = vertices[indices[i]].position, &b = vertices[indices[i + 1]].position,
                    &c = vertices[indices[i + 2]].position;
    // The cross product's length is twice the triangle's area. In the bottom row sin(phi) is 0, so
    // a quad's first two corners coincide: its first triangle goes and its second stays. Vertices
    // are left in place, so the indices remain valid.
    if (glm::length(glm::cross(b - a, c - a)) > 1e-9f)
      kept.insert(kept.end(), indices.begin() + i, indices.begin() + i + 3);
  }
  return Finish(std::move(vertices), std::move(kept), "sphere");
}

Mesh Mesh::Cylinder(int segments) {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;
  AddGrid(vertices, indices, segments, 1, [](float u, float v) {
    const float a = u * glm::two_pi<float>();
    const glm::vec3 n(std::cos(a), 0.0f, std::sin(a));
    return MeshVertex{{0.5f * n.x, v - 0.5f, 0.5f * n.z}, n, {}};
  });
  // The caps bring their own rim vertices with vertical normals, keeping a hard edge against the
  // side. With 24 segments that is 50 side vertices plus 26 per cap, 102 in all.
  AddDisc(vertices, indices, segments, 0.5f, 1.0f);
  AddDisc(vertices, indices, segments, -0.5f, -1.0f);
  return Finish(std::move(vertices), std::move(indices), "cylinder");
}

Mesh Mesh::Capsule(int segments, int rings) {
  // A sphere of radius 0.5 split at the equator, the halves pushed 0.5 up and down.
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;
  const int rows = rings * 2 + 1;  // the middle row is the cylinder
  AddGrid(vertices, indices, segments, rows, [&](float u, float v) {
    // Rounding recovers the whole row number from the fraction AddGrid passes. With 8 rings there
    // are 17 rows: vertex rows 8 and 9 both map to sphere row 8, the equator, one at y = -0.5 and
    // the other at 0.5, and the span between them is the straight side.
    const int row = static_cast<int>(std::lround(v * rows));
    const bool upper = row > rings;
    const int sphereRow = upper ? row - 1 : row;
    const float phi = glm::pi<float>() * sphereRow / (2 * rings);
    const float theta = u * glm::two_pi<float>();
    const glm::vec3 n(std::sin(phi) * std::cos(theta), -std::cos(phi), std::sin(phi) * std::sin(theta));
    return MeshVertex{n * 0.5f + glm::vec3(0.0f, upper ? 0.5f : -0.5f, 0.0f), n, {}};
  });
  std::vector<std::uint32_t> kept;
  for (std::size_t i = 0; i < indices.size(); i += 3) {
    const glm::vec3 &a = vertices[indices[i]].position, &b = vertices[indices[i + 1]].position,
                    &c = vertices[indices[i + 2]].position;
    if (glm::length(glm::cross(b - a, c - a)) > 1e-9f)
      kept.insert(kept.end(), indices.begin() + i, indices.begin() + i + 3);
  }
  return Finish(std::move(vertices), std::move(kept), "capsule");
}

Mesh Mesh::Cone(int segments) {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;
  // Slant normal of a cone of radius 0.5 and height 1: (cos, 0.5, sin) normalized.
  const float ny = 0.5f / std::sqrt(1.25f), nr = 1.0f / std::sqrt(1.25f);
  for (int s = 0; s < segments; ++s) {
    const float a0 = glm::two_pi<float>() * s / segments, a1 = glm::two_pi<float>() * (s + 1) / segments;
    // The apex has no single normal, so each segment gets its own apex vertex facing its middle:
    // with 24 segments the first spans 0 to 15 degrees and its apex normal points to 7.5. Base
    // normals match between neighbours, so shading stays continuous there.
    const float am = 0.5f * (a0 + a1);
    const auto base = static_cast<std::uint32_t>(vertices.size());
    vertices.push_back({{0.5f * std::cos(a0), -0.5f, 0.5f * std::sin(a0)},
                        {nr * std::cos(a0), ny, nr * std::sin(a0)},
                        {0.0f, 0.0f}});
    vertices.push_back({{0.5f * std::cos(a1), -0.5f, 0.5f * std::sin(a1)},
                        {nr * std::cos(a1), ny, nr * std::sin(a1)},
                        {1.0f, 0.0f}});
    vertices.push_back({{0.0f, 0.5f, 0.0f}, {nr * std::cos(am), ny, nr * std::sin(am)}, {0.5f, 1.0f}});
    indices.insert(indices.end(), {base, base + 1, base + 2});
  }
  AddDisc(vertices, indices, segments, -0.5f, -1.0f);
  return Finish(std::move(vertices), std::move(indices), "cone");
}

Mesh Mesh::Quad() {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;
  AddGrid(vertices, indices, 1, 1, [](float u, float v) {
    return MeshVertex{{u - 0.5f, v - 0.5f, 0.0f}, {0.0f, 0.0f, -1.0f}, {}};
  });
  return Finish(std::move(vertices), std::move(indices), "quad");
}

// cornerSegments must be at least 1 because it divides the band steps. A radius of 0.5 shrinks the
// inner box to a point and gives a sphere.
Mesh Mesh::RoundedBox(float radius, int cornerSegments) {
  radius = glm::clamp(radius, 0.0f, 0.5f);
  // Grid lines on each face: a band of cornerSegments steps at each edge and one flat span
  // between. Each grid point p of the unit cube is pulled onto the rounded surface: the
  // nearest point of the inner box plus `radius` along the direction to p.
  std::vector<float> coords;
  // With radius 0.15 and 4 segments the lines run -0.5, -0.4625, -0.425, -0.3875, -0.35, then 0.35
  // up to 0.5: ten values, so n is 9.
  for (int k = 0; k <= cornerSegments; ++k) coords.push_back(-0.5f + radius * k / cornerSegments);
  for (int k = 0; k <= cornerSegments; ++k) coords.push_back(0.5f - radius + radius * k / cornerSegments);
  const int n = static_cast<int>(coords.size()) - 1;
  const float inner = 0.5f - radius;
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;
  for (int axis = 0; axis < 3; ++axis)
    for (float side : {-1.0f, 1.0f}) {
      const int ua = (axis + 1) % 3, va = (axis + 2) % 3;
      AddGrid(vertices, indices, n, n, [&](float u, float v) {
        glm::vec3 p(0.0f);
        p[axis] = 0.5f * side;
        // The grid's even steps serve only as indices into the uneven coords; uv keeps the even
        // spacing.
        p[ua] = coords[static_cast<std::size_t>(std::lround(u * n))];
        p[va] = coords[static_cast<std::size_t>(std::lround(v * n))];
        const glm::vec3 core = glm::clamp(p, glm::vec3(-inner), glm::vec3(inner));
        glm::vec3 normal(0.0f);
        normal[axis] = side;
        const glm::vec3 offset = p - core;
        // For p = (0.5, 0.5, 0) and radius 0.15 the core is (0.35, 0.35, 0), the normal about
        // (0.707, 0.707, 0) and the vertex lands near (0.456, 0.456, 0). With zero radius p equals
        // its core, so the face normal stands and the point does not move.
        if (glm::length(offset) > 1e-6f && radius > 0.0f) normal = glm::normalize(offset);
        return MeshVertex{core + normal * (radius > 0.0f ? radius : glm::length(offset)), normal, {}};
      });
    }
  // Zero-radius boxes degenerate the band rows; keep only real triangles.
  std::vector<std::uint32_t> kept;
  for (std::size_t i = 0; i < indices.size(); i += 3) {
    const glm::vec3 &a = vertices[indices[i]].position, &b = vertices[indices[i + 1]].position,
                    &c = vertices[indices[i + 2]].position;
    // With radius 0 and 4 segments each face keeps just 2 of its 162 triangles, those of the flat
    // span.
    if (glm::length(glm::cross(b - a, c - a)) > 1e-10f)
      kept.insert(kept.end(), indices.begin() + i, indices.begin() + i + 3);
  }
  return Finish(std::move(vertices), std::move(kept), "roundedBox");
}

}  // namespace Engine
