/*
 * Turns a list of points into triangles, as a round tube or as a flat ribbon turned to the viewer.
 * BuildGeometry drops the old triangles, has BuildTube or BuildRibbon write new ones in world
 * space, then measures their bounds. Each run raises the version, which tells the device to upload
 * the geometry again.
 */
#include "engine/render/LineRenderer.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/render/Renderer.h"

namespace Engine {

namespace {

// Expects a unit vector. The y axis serves unless v is nearly parallel to it, where the cross
// product would shrink towards zero: for (0, 1, 0) the x axis is used and the result is (0, 0,
// -1).
glm::vec3 AnyPerpendicular(const glm::vec3& v) {
  const glm::vec3 axis = std::fabs(v.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
  return glm::normalize(glm::cross(v, axis));
}

}  // namespace

void LineRenderer::SetPositions(std::span<const glm::vec3> positions) {
  _positions.assign(positions.begin(), positions.end());
}

void LineRenderer::SetWidth(float start, float end) {
  startWidth = start;
  endWidth = end;
}

void LineRenderer::SetSharedMaterial(std::shared_ptr<const Material> material) {
  // A null argument selects the default material instead of clearing it.
  _material = material ? std::move(material) : Material::Default();
}

// The width changes by point number, not by distance along the line. With five points and widths 1
// to 3, point 2 has t 0.5 and width 2. A single point gets the start width.
float LineRenderer::WidthAt(std::size_t index) const {
  const float t = _positions.size() > 1 ? static_cast<float>(index) / (_positions.size() - 1) : 0.0f;
  return startWidth + (endWidth - startWidth) * t;
}

void LineRenderer::BuildGeometry(const glm::vec3& viewPosition) {
  _vertices.clear();
  _indices.clear();
  // Raised before the early return, so a line cut to fewer than two points also has its GPU copy
  // emptied.
  ++_version;
  const glm::mat4 toWorld = useWorldSpace ? glm::mat4(1.0f) : GetNode().LocalToWorld();
  if (_positions.size() < 2) {
    _bounds = {};
    return;
  }
  if (mode == LineMode::Tube)
    BuildTube(toWorld);
  else
    BuildRibbon(toWorld, viewPosition);
  // Starts from a real vertex, so the origin is not drawn into the bounds. Two or more points
  // guarantee that one exists.
  _bounds = {_vertices[0].position, _vertices[0].position};
  for (const MeshVertex& v : _vertices) _bounds.Encapsulate(v.position);
}

void LineRenderer::BuildTube(const glm::mat4& toWorld) {
  const std::size_t count = _positions.size();
  const int sides = std::max(tubeSides, 3);
  glm::vec3 tangent(0.0f, 1.0f, 0.0f);
  glm::vec3 normal(0.0f);
  for (std::size_t i = 0; i < count; ++i) {
    const glm::vec3 p = glm::vec3(toWorld * glm::vec4(_positions[i], 1.0f));
    // The tangent runs from the previous point to the next, which halves the turn at a corner. At
    // the ends the point itself stands in for the missing neighbour.
    const glm::vec3 prev = glm::vec3(toWorld * glm::vec4(_positions[i == 0 ? 0 : i - 1], 1.0f));
    const glm::vec3 next = glm::vec3(toWorld * glm::vec4(_positions[std::min(i + 1, count - 1)], 1.0f));
    // Repeated points keep the previous tangent rather than producing NaNs.
    if (glm::length(next - prev) > 1e-6f) tangent = glm::normalize(next - prev);
    // Parallel transport: carry the previous ring's normal so the tube does not twist.
    if (i == 0) normal = AnyPerpendicular(tangent);
    // Removes the part of the old normal that lies along the new tangent. If almost nothing is
    // left, the line has turned into the normal and a fresh one is chosen.
    normal -= tangent * glm::dot(normal, tangent);
    normal = glm::length(normal) > 1e-6f ? glm::normalize(normal) : AnyPerpendicular(tangent);
    const glm::vec3 binormal = glm::cross(tangent, normal);
    const float radius = 0.5f * WidthAt(i);
    const float v = static_cast<float>(i) / (count - 1);
    for (int s = 0; s < sides; ++s) {
      const float a = glm::two_pi<float>() * s / sides;
      const glm::vec3 dir = std::cos(a) * normal + std::sin(a) * binormal;
      _vertices.push_back({p + dir * radius, dir, {static_cast<float>(s) / sides, v}});
    }
  }
  const auto ring = static_cast<std::uint32_t>(sides);
  for (std::uint32_t i = 0; i + 1 < count; ++i)
    for (std::uint32_t s = 0; s < ring; ++s) {
      // The modulo closes the ring: with 4 sides, side 3 of the first segment has a = 3, b = 0, c
      // = 4 and d = 7.
      const std::uint32_t a = i * ring + s, b = i * ring + (s + 1) % ring;
      const std::uint32_t c = b + ring, d = a + ring;
      _indices.insert(_indices.end(), {a, b, c, a, c, d});
    }
}

// Places two vertices per point, spread across the line at right angles to the view. The result
// depends on viewPosition and has to be rebuilt when the viewer moves.
void LineRenderer::BuildRibbon(const glm::mat4& toWorld, const glm::vec3& viewPosition) {
  const std::size_t count = _positions.size();
  glm::vec3 tangent(0.0f, 1.0f, 0.0f);
  for (std::size_t i = 0; i < count; ++i) {
    const glm::vec3 p = glm::vec3(toWorld * glm::vec4(_positions[i], 1.0f));
    const glm::vec3 prev = glm::vec3(toWorld * glm::vec4(_positions[i == 0 ? 0 : i - 1], 1.0f));
    const glm::vec3 next = glm::vec3(toWorld * glm::vec4(_positions[std::min(i + 1, count - 1)], 1.0f));
    if (glm::length(next - prev) > 1e-6f) tangent = glm::normalize(next - prev);
    glm::vec3 toViewer = viewPosition - p;
    toViewer = glm::length(toViewer) > 1e-6f ? glm::normalize(toViewer) : AnyPerpendicular(tangent);
    glm::vec3 side = glm::cross(tangent, toViewer);
    // Looking straight along the line leaves no sideways direction, so any perpendicular is taken.
    side = glm::length(side) > 1e-6f ? glm::normalize(side) : AnyPerpendicular(tangent);
    const float half = 0.5f * WidthAt(i);
    const float v = static_cast<float>(i) / (count - 1);
    _vertices.push_back({p - side * half, toViewer, {0.0f, v}});
    _vertices.push_back({p + side * half, toViewer, {1.0f, v}});
  }
  for (std::uint32_t i = 0; i + 1 < count; ++i) {
    // Segment 1 starts at vertex 2 and gets the triangles 2 3 5 and 2 5 4.
    const std::uint32_t a = 2 * i;
    _indices.insert(_indices.end(), {a, a + 1, a + 3, a, a + 3, a + 2});
  }
}

void LineRenderer::OnEnable() { GetScene().GetOrAddSystem<Renderer>().Register(*this); }
void LineRenderer::OnDisable() { GetScene().GetOrAddSystem<Renderer>().Unregister(*this); }

}  // namespace Engine
