#pragma once
// Geometry helpers the UI graphics build their triangles with, in screen pixels. Edges are
// anti-aliased by a feather ring: the shape's outline is moved in and out by half the
// feather width, and the outer copy has alpha 0. Shapes are assembled from convex
// polygons and thick arcs; everything works in fixed-size stack buffers (no allocation).
#include <cstdint>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/render/DrawList2D.h"

namespace Engine {
class Node;
}

namespace Engine::detail {

// Maps a shape's own 2D space to screen pixels: origin + axisX * x + axisY * y.
struct Affine2D {
  glm::vec2 origin{0.0f};
  glm::vec2 axisX{1.0f, 0.0f};
  glm::vec2 axisY{0.0f, 1.0f};
  glm::vec2 Apply(glm::vec2 p) const { return origin + axisX * p.x + axisY * p.y; }
  Affine2D Then(const Affine2D& outer) const {  // this first, then `outer`
    return {outer.Apply(origin), outer.axisX * axisX.x + outer.axisY * axisX.y,
            outer.axisX * axisY.x + outer.axisY * axisY.y};
  }
};

// The node's local x/y plane in screen pixels (UI nodes live under a Canvas, whose world
// space is screen pixels).
Affine2D LocalToScreen(const Node& node);

// RGBA8 with R in the lowest byte, from linear RGBA in [0, 1] (clamped).
std::uint32_t PackColor(const glm::vec4& color);

// The most points a convex polygon may have here.
inline constexpr int kMaxPolygonPoints = 72;

class UiPainter {
 public:
  UiPainter(DrawList2D& list, float feather) : _list(list), _feather(feather) {}

  float Feather() const { return _feather; }
  // 0: plain colour.
  void SetTexture(TextureId texture) { _texture = texture; }
  // Plain colour drawn from a solid spot of `texture` (the font atlas's) instead of the
  // white texture, so that text and shapes share one draw.
  void SetPlainFrom(TextureId texture, glm::vec2 uv) {
    _plainTexture = texture;
    _plainUv = uv;
  }

  // A convex polygon (either winding), points already in pixels; `uvs` may be null.
  void ConvexPolygon(const glm::vec2* points, const glm::vec2* uvs, int count, std::uint32_t color,
                     bool feather = true);
  // A quad with its own uvs, no feather (text glyphs, textured rectangles).
  void Quad(const glm::vec2 (&corners)[4], const glm::vec2 (&uvs)[4], std::uint32_t color);
  // A band between radii r0 < r1 from angle a0 to a1 (radians, counter-clockwise), in the
  // shape space of `transform`.
  void Arc(const Affine2D& transform, glm::vec2 center, float r0, float r1, float a0, float a1, int segments,
           std::uint32_t color);
  // A straight bar of `thickness` from a to b, in the shape space of `transform`.
  void Bar(const Affine2D& transform, glm::vec2 a, glm::vec2 b, float thickness, std::uint32_t color);
  // A convex polygon given in the shape space of `transform`.
  void Polygon(const Affine2D& transform, const glm::vec2* points, int count, std::uint32_t color);

 private:
  std::uint32_t BeginCommand();
  void AddIndex(std::uint32_t index) { _list.indices.push_back(index); }
  void Vertex(const glm::vec2& position, const glm::vec2& uv, std::uint32_t color) {
    Vertex2D& v = _list.vertices.emplace_back();
    v.position = position;
    v.uv = PlainFromTexture() ? _plainUv : uv;
    v.color = color;
  }
  bool PlainFromTexture() const { return _texture == 0 && _plainTexture != 0; }
  TextureId CommandTexture() const { return _texture == 0 ? _plainTexture : _texture; }

  DrawList2D& _list;
  float _feather;
  TextureId _texture = 0;
  TextureId _plainTexture = 0;
  glm::vec2 _plainUv{0.5f};
};

// Clips a convex polygon to x <= maxX (in the polygon's space). Returns the new count.
int ClipConvexToMaxX(const glm::vec2* in, int count, float maxX, glm::vec2* out);
// Outline of a rounded rectangle, counter-clockwise; radius clamped to half the shorter
// side; `segments` points per corner quarter. Returns the count.
int RoundedRectOutline(glm::vec2 min, glm::vec2 max, float radius, int segments, glm::vec2* out);

}  // namespace Engine::detail
