/*
 * Turns UI shapes into vertices and indices appended to a DrawList2D, grouped into commands by
 * texture. Shapes given in their own space are first mapped to pixels, so the feather keeps its
 * pixel width at any scale; bars and polygons then end in ConvexPolygon, while arcs and quads
 * write their own triangles. A drawing method calls BeginCommand before adding vertices, appends
 * its geometry, and finally adds its indices to the last command's count. The free functions at
 * the end make or clip outlines in caller-provided arrays.
 */
#include "engine/ui/UiPainter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Node.h"

namespace Engine::detail {

// glm matrices are stored by column: column 3 is the translation, columns 0 and 1 the x and y
// axes. Depth is dropped.
Affine2D LocalToScreen(const Node& node) {
  const glm::mat4& m = node.LocalToWorld();
  return {{m[3].x, m[3].y}, {m[0].x, m[0].y}, {m[1].x, m[1].y}};
}

std::uint32_t PackColor(const glm::vec4& color) {
  // Adding 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5 = 128. The clamp keeps a channel from
  // spilling into its neighbour's bits.
  auto byte = [](float v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return byte(color.r) | (byte(color.g) << 8) | (byte(color.b) << 16) | (byte(color.a) << 24);
}

namespace {
// Keeps the RGB, so a feather fades in opacity without shifting towards black.
std::uint32_t Transparent(std::uint32_t color) { return color & 0x00FFFFFFu; }
glm::vec2 Perp(glm::vec2 v) { return {v.y, -v.x}; }  // right-hand normal of a direction
glm::vec2 SafeNormalize(glm::vec2 v) {
  const float length = std::sqrt(v.x * v.x + v.y * v.y);
  return length > 1e-6f ? v / length : glm::vec2(0.0f);
}
}  // namespace

// Continues the last command only if it has the same texture and its index range ends where the
// list ends: one starting at 12 with 6 indices needs a list of 18. Otherwise it opens an empty
// one. The result is the index of the next vertex, so it must be taken before any are added.
std::uint32_t UiPainter::BeginCommand() {
  auto& commands = _list.commands;
  const TextureId texture = CommandTexture();
  if (commands.empty() || commands.back().texture != texture ||
      commands.back().firstIndex + commands.back().indexCount != _list.indices.size())
    commands.push_back({texture, static_cast<std::uint32_t>(_list.indices.size()), 0});
  const auto base = static_cast<std::uint32_t>(_list.vertices.size());
  return base;
}

void UiPainter::ConvexPolygon(const glm::vec2* points, const glm::vec2* uvs, int count, std::uint32_t color,
                              bool feather) {
  // The upper bound protects the fixed-size arrays below.
  if (count < 3 || count > kMaxPolygonPoints) return;
  // Repeated points (rounded corners that meet) would give edges without a direction.
  glm::vec2 unique[kMaxPolygonPoints];
  glm::vec2 uniqueUvs[kMaxPolygonPoints];
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    // The first point has nothing to compare with, so a dummy distance keeps it. The threshold is
    // squared: points closer than 0.0001 pixels count as one.
    const glm::vec2 d = kept > 0 ? points[i] - unique[kept - 1] : glm::vec2(1.0f);
    if (d.x * d.x + d.y * d.y < 1e-8f) continue;
    unique[kept] = points[i];
    uniqueUvs[kept] = PlainFromTexture() ? _plainUv : uvs ? uvs[i] : glm::vec2(0.5f);
    ++kept;
  }
  // The outline closes by itself, so trailing points that repeat the first are dropped as well.
  while (kept > 1) {
    const glm::vec2 d = unique[kept - 1] - unique[0];
    if (d.x * d.x + d.y * d.y >= 1e-8f) break;
    --kept;
  }
  if (kept < 3) return;
  points = unique;
  uvs = uniqueUvs;
  count = kept;
  // The sum is twice the signed area, and its sign gives the winding: (0,0), (2,0), (2,2), (0,2)
  // yields 8 for an area of 4, positive for counter-clockwise.
  float area = 0.0f;
  for (int i = 0; i < count; ++i) {
    const glm::vec2 a = points[i], b = points[(i + 1) % count];
    area += a.x * b.y - b.x * a.y;
  }
  if (std::abs(area) < 1e-8f) return;
  const float outward = area > 0.0f ? 1.0f : -1.0f;  // counter-clockwise: right normals point out
  const std::uint32_t base = BeginCommand();
  const bool feathered = feather && _feather > 0.0f;
  const std::uint32_t stride = feathered ? 2 : 1;
  const std::size_t firstVertex = _list.vertices.size();
  const std::size_t firstIndex = _list.indices.size();
  // A fan of count - 2 triangles plus two triangles per feathered edge: a feathered quad takes 6 +
  // 24 = 30 indices and 8 vertices.
  const std::size_t indexCount = 3 * static_cast<std::size_t>(count - 2) + (feathered ? 6 * count : 0);
  _list.vertices.resize(firstVertex + stride * count);
  _list.indices.resize(firstIndex + indexCount);
  // Taken after the resize, which may move the storage.
  Vertex2D* v = _list.vertices.data() + firstVertex;
  if (!feathered) {
    for (int i = 0; i < count; ++i) v[i] = {points[i], uvs[i], color};
  } else {
    // Outward normal of each edge i -> i + 1, once.
    glm::vec2 normals[kMaxPolygonPoints];
    for (int i = 0; i < count; ++i) {
      const int next = i + 1 == count ? 0 : i + 1;
      normals[i] = SafeNormalize(Perp(points[next] - points[i])) * outward;
    }
    const float half = _feather * 0.5f;
    const std::uint32_t clear = Transparent(color);
    for (int i = 0; i < count; ++i) {
      // The corner moves along the average of its two edge normals. Dividing by the cosine between
      // that and one normal keeps both edges shifted by `half`: at a square corner, 0.5 / 0.707 =
      // 0.707 pixels. The 0.35 floor limits the move to about 2.9 times `half`.
      const glm::vec2 n0 = normals[i == 0 ? count - 1 : i - 1], n1 = normals[i];
      glm::vec2 n = SafeNormalize(n0 + n1);
      // Miter length, limited so sharp tips do not spike.
      n *= half / std::max(0.35f, n.x * n0.x + n.y * n0.y);
      v[2 * i] = {points[i] - n, uvs[i], color};
      v[2 * i + 1] = {points[i] + n, uvs[i], clear};
    }
  }
  std::uint32_t* index = _list.indices.data() + firstIndex;
  // A fan around the first point. With a feather, the stride of 2 skips the outer copies and fills
  // only the inner outline.
  for (int i = 1; i + 1 < count; ++i) {
    *index++ = base;
    *index++ = base + stride * i;
    *index++ = base + stride * (i + 1);
  }
  if (feathered) {
    for (int i = 0; i < count; ++i) {
      const std::uint32_t inner0 = base + 2 * i, outer0 = inner0 + 1;
      const std::uint32_t inner1 = base + 2 * (i + 1 == count ? 0 : i + 1), outer1 = inner1 + 1;
      *index++ = inner0;
      *index++ = outer0;
      *index++ = outer1;
      *index++ = inner0;
      *index++ = outer1;
      *index++ = inner1;
    }
  }
  _list.commands.back().indexCount += static_cast<std::uint32_t>(indexCount);
}

// Corners must go around the quad in order, since both triangles share the diagonal from 0 to 2.
void UiPainter::Quad(const glm::vec2 (&corners)[4], const glm::vec2 (&uvs)[4], std::uint32_t color) {
  const std::uint32_t base = BeginCommand();
  for (int i = 0; i < 4; ++i) Vertex(corners[i], uvs[i], color);
  for (std::uint32_t index : {0u, 1u, 2u, 0u, 2u, 3u}) AddIndex(base + index);
  _list.commands.back().indexCount += 6;
}

void UiPainter::Arc(const Affine2D& transform, glm::vec2 center, float r0, float r1, float a0, float a1,
                    int segments, std::uint32_t color) {
  if (segments < 1 || r1 <= r0) return;
  const std::size_t indicesBefore = _list.indices.size();
  const std::uint32_t base = BeginCommand();
  const float half = _feather * 0.5f;
  const glm::vec2 uv(0.5f);
  // One more step than segments: each segment joins two rows of four vertices, and a full circle
  // repeats its first row at the end.
  for (int i = 0; i <= segments; ++i) {
    const float a = a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(segments);
    const glm::vec2 dir(std::cos(a), std::sin(a));
    const glm::vec2 inner = transform.Apply(center + dir * r0);
    const glm::vec2 outer = transform.Apply(center + dir * r1);
    const glm::vec2 across = SafeNormalize(outer - inner) * half;
    Vertex(inner - across, uv, Transparent(color));  // 0: inner feather
    Vertex(inner + across, uv, color);               // 1: inner edge
    Vertex(outer - across, uv, color);               // 2: outer edge
    Vertex(outer + across, uv, Transparent(color));  // 3: outer feather
  }
  for (int i = 0; i < segments; ++i) {
    const std::uint32_t a = base + 4 * i, b = a + 4;
    // Three strips per segment: inner fade, solid band, outer fade. The two straight ends of the
    // arc get no feather.
    for (std::uint32_t ring = 0; ring < 3; ++ring) {
      AddIndex(a + ring);
      AddIndex(a + ring + 1);
      AddIndex(b + ring + 1);
      AddIndex(a + ring);
      AddIndex(b + ring + 1);
      AddIndex(b + ring);
    }
  }
  _list.commands.back().indexCount += static_cast<std::uint32_t>(_list.indices.size() - indicesBefore);
}

void UiPainter::Bar(const Affine2D& transform, glm::vec2 a, glm::vec2 b, float thickness,
                    std::uint32_t color) {
  // If a equals b the side is zero, the four corners coincide, and ConvexPolygon draws nothing.
  const glm::vec2 side = SafeNormalize(Perp(b - a)) * (thickness * 0.5f);
  const glm::vec2 quad[4] = {a - side, b - side, b + side, a + side};
  Polygon(transform, quad, 4, color);
}

void UiPainter::Polygon(const Affine2D& transform, const glm::vec2* points, int count, std::uint32_t color) {
  glm::vec2 pixels[kMaxPolygonPoints];
  count = std::min(count, kMaxPolygonPoints);
  for (int i = 0; i < count; ++i) pixels[i] = transform.Apply(points[i]);
  ConvexPolygon(pixels, nullptr, count, color);
}

// Walks the edges, keeping points inside and adding one where an edge crosses the limit. A square
// from 0 to 2 cut at 1 gives (0,0), (1,0), (1,2), (0,2). `out` needs room for kMaxPolygonPoints
// and must not overlap `in`; a polygon wholly beyond the limit returns 0.
int ClipConvexToMaxX(const glm::vec2* in, int count, float maxX, glm::vec2* out) {
  int n = 0;
  for (int i = 0; i < count; ++i) {
    const glm::vec2 a = in[i], b = in[(i + 1) % count];
    const bool aIn = a.x <= maxX, bIn = b.x <= maxX;
    if (aIn && n < kMaxPolygonPoints) out[n++] = a;
    if (aIn != bIn && n < kMaxPolygonPoints) {
      // The ends lie on different sides of maxX, so b.x - a.x is not zero.
      const float t = (maxX - a.x) / (b.x - a.x);
      out[n++] = {maxX, a.y + (b.y - a.y) * t};
    }
  }
  return n;
}

int RoundedRectOutline(glm::vec2 min, glm::vec2 max, float radius, int segments, glm::vec2* out) {
  const glm::vec2 size = max - min;
  radius = std::clamp(radius, 0.0f, std::min(size.x, size.y) * 0.5f);
  if (radius <= 0.0f || segments < 1) {
    out[0] = min;
    out[1] = {max.x, min.y};
    out[2] = max;
    out[3] = {min.x, max.y};
    return 4;
  }
  // Each corner emits segments + 1 points, so the cap of 17 gives 4 * 18 = 72, exactly
  // kMaxPolygonPoints. `out` must hold 4 * (segments + 1) points.
  segments = std::min(segments, kMaxPolygonPoints / 4 - 1);
  const glm::vec2 centers[4] = {{max.x - radius, min.y + radius},
                                {max.x - radius, max.y - radius},
                                {min.x + radius, max.y - radius},
                                {min.x + radius, min.y + radius}};
  constexpr float kQuarter = 1.57079632679f;
  int n = 0;
  for (int corner = 0; corner < 4; ++corner) {
    // The corners follow in the order of `centers`, starting at -90, 0, 90 and 180 degrees, which
    // makes the outline counter-clockwise with y up.
    const float start = -kQuarter + kQuarter * static_cast<float>(corner);  // bottom-right starts at -90°
    for (int i = 0; i <= segments; ++i) {
      const float a = start + kQuarter * static_cast<float>(i) / static_cast<float>(segments);
      out[n++] = centers[corner] + glm::vec2(std::cos(a), std::sin(a)) * radius;
    }
  }
  return n;
}

}  // namespace Engine::detail
