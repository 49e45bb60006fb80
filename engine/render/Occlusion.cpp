#include "engine/render/Occlusion.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include <glm/matrix.hpp>
#include <glm/vec4.hpp>

namespace Engine {

namespace {

// Occluder rectangles are widened by this much (normalised device units, ~1/200 of a pixel
// on a 1080-pixel screen) so that the shared edge of two boxes side by side leaves no
// rounding gap between their rectangles.
constexpr float kSeam = 1e-5f;
// Points nearer the camera's plane than this (clip w) are behind it.
constexpr float kNearW = 1e-4f;
// Pieces of rectangle one question may follow: occluders cutting each other's leftovers
// could otherwise branch fourfold at every step.
constexpr int kCoverBudget = 1024;

// Half the screen's reach a face is clipped to (normalised device units): a little past
// the screen's edge, so that its rectangles reach beyond it.
constexpr float kScreenReach = 1.01f;
// Rectangles each occluder stands for at most: more follow a leaning outline more closely,
// and each costs every question a little. An outline gets one for each kBandHeight of its
// height on screen (normalised device units; the screen is 2 tall).
constexpr int kBands = 4;
constexpr float kBandHeight = 0.25f;

}  // namespace

// Points on screen with their depth (normalised device x, y, z). Along a line across one
// flat face, depth is linear on screen, so cutting a face keeps its depths exact.
struct Occlusion::Polygon {
  // Three faces of five corners each (cut at the camera's plane), or a hull clipped by the
  // four sides of the screen (each adds a corner at most).
  static constexpr int kMax = 16;
  std::array<glm::vec3, kMax> points;
  int count = 0;
  bool overflowed = false;  // a point did not fit: the shape is not to be trusted

  void Add(glm::vec3 p) {
    if (count < kMax)
      points[count++] = p;
    else
      overflowed = true;
  }

  // Keeps the part where sign * p[axis] <= reach.
  void Cut(int axis, float sign, float reach) {
    Polygon kept;
    kept.overflowed = overflowed;
    for (int i = 0; i < count; ++i) {
      const glm::vec3 a = points[i], b = points[(i + 1) % count];
      const float da = reach - sign * a[axis], db = reach - sign * b[axis];  // >= 0 kept
      if (da >= 0.0f) kept.Add(a);
      if ((da >= 0.0f) != (db >= 0.0f)) kept.Add(a + (b - a) * (da / (da - db)));
    }
    *this = kept;
  }
  // Keeps the part with |x| and |y| at most `reach`.
  void ClipTo(float reach) {
    for (int axis = 0; axis < 2; ++axis) {
      Cut(axis, 1.0f, reach);
      Cut(axis, -1.0f, reach);
    }
  }

  // The convex hull of the points on screen, counter-clockwise (monotone chain).
  Polygon Hull() const {
    std::array<glm::vec3, kMax> sorted = points;
    std::sort(sorted.begin(), sorted.begin() + count,
              [](glm::vec3 a, glm::vec3 b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    const auto turn = [](glm::vec3 o, glm::vec3 a, glm::vec3 b) {
      return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    std::array<glm::vec3, 2 * kMax> chain;
    int k = 0;
    for (int i = 0; i < count; ++i) {  // lower half
      while (k >= 2 && turn(chain[k - 2], chain[k - 1], sorted[i]) <= 0.0f) --k;
      chain[k++] = sorted[i];
    }
    for (int i = count - 2, lower = k + 1; i >= 0; --i) {  // upper half
      while (k >= lower && turn(chain[k - 2], chain[k - 1], sorted[i]) <= 0.0f) --k;
      chain[k++] = sorted[i];
    }
    Polygon hull;
    for (int i = 0; i + 1 < k; ++i) hull.Add(chain[i]);  // the last repeats the first
    return hull;
  }

  // Its area on screen.
  float Area() const {
    float twice = 0.0f;
    for (int i = 0; i < count; ++i) {
      const glm::vec3 a = points[i], b = points[(i + 1) % count];
      twice += a.x * b.y - b.x * a.y;
    }
    return std::abs(twice) * 0.5f;
  }

  // The polygon's extent across the line at height `y`: (left, right). False when the
  // line misses it.
  bool SpanAt(float y, glm::vec2& span) const {
    span = {std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest()};
    for (int i = 0; i < count; ++i) {
      const glm::vec3 a = points[i], b = points[(i + 1) % count];
      if ((a.y - y) * (b.y - y) > 0.0f) continue;  // both above or both below
      const float x = a.y == b.y ? std::min(a.x, b.x) : a.x + (b.x - a.x) * ((y - a.y) / (b.y - a.y));
      const float x2 = a.y == b.y ? std::max(a.x, b.x) : x;
      span.x = std::min(span.x, x);
      span.y = std::max(span.y, x2);
    }
    return span.x <= span.y;
  }

  // The deepest point of the part between heights y0 and y1; -1 (nearest) when none.
  float DeepestBetween(float y0, float y1) const {
    Polygon band = *this;
    band.Cut(1, -1.0f, -y0);
    band.Cut(1, 1.0f, y1);
    float deepest = -1.0f;
    for (int i = 0; i < band.count; ++i) deepest = std::max(deepest, band.points[i].z);
    return deepest;
  }
};

void Occlusion::Begin(const glm::mat4& viewProj, const glm::vec3& eye) {
  _viewProj = viewProj;
  _inverseViewProj = glm::inverse(viewProj);
  _eye = eye;
  _occluders.clear();
}

void Occlusion::AddOccluder(const Bounds& box) {
  // The faces toward the camera, on each axis along which the camera stands outside the
  // box; inside all three slabs the camera is inside the box, and it hides nothing.
  std::array<Polygon, 3> faces;
  int faceCount = 0, widest = 0;
  float widestArea = -1.0f;
  Polygon outline;
  for (int axis = 0; axis < 3; ++axis) {
    const bool below = _eye[axis]<box.min[axis], above = _eye[axis]> box.max[axis];
    if (!below && !above) continue;
    Polygon& face = faces[faceCount];
    face = Face(box, axis, below ? box.min[axis] : box.max[axis]);
    if (face.Area() > widestArea) {
      widestArea = face.Area();
      widest = faceCount;
    }
    ++faceCount;
    for (int i = 0; i < face.count; ++i) outline.Add(face.points[i]);
  }
  if (outline.count < 3 || outline.overflowed) return;
  // Only what lies on screen matters: a tall box seen from below or above leans (its
  // upright edges meet far away), so its outline on screen is what rectangles must fit in.
  AddBands(outline.Hull(), std::span(faces.data(), faceCount));
  // Its widest face once more, at that face's own depth: a facade's skin stands flush
  // against the wall behind it, and its sides reach as deep as the wall's face, so only its
  // front is sure to be nearer.
  if (faceCount > 1) AddBands(faces[widest], std::span(&faces[widest], 1));
}

void Occlusion::AddBands(Polygon outline, std::span<const Polygon> faces) {
  outline.ClipTo(kScreenReach);
  if (outline.overflowed || outline.count < 3) return;
  float low = outline.points[0].y, high = low;
  for (int i = 1; i < outline.count; ++i) {
    low = std::min(low, outline.points[i].y);
    high = std::max(high, outline.points[i].y);
  }
  // Bands of the outline's height, each with the widest rectangle sure to lie inside it (a
  // convex shape's left edge is furthest right, and its right edge furthest left, at one end
  // of any band), at the deepest the faces reach within the band: a tall tower's far top
  // is much deeper than its part beside the building. A short outline leans too little to
  // need more than one.
  const int bands = std::clamp(static_cast<int>((high - low) / kBandHeight) + 1, 1, kBands);
  for (int band = 0; band < bands; ++band) {
    const float y0 = low + (high - low) * float(band) / float(bands);
    const float y1 = low + (high - low) * float(band + 1) / float(bands);
    // Measured a hair inside the band: at a corner's exact height rounding may leave a
    // point. The rectangles' widening (kSeam) closes the hair between bands.
    glm::vec2 span0, span1;
    if (!outline.SpanAt(y0 + kSeam * 0.5f, span0) || !outline.SpanAt(y1 - kSeam * 0.5f, span1)) continue;
    const Rect rect{{std::max(span0.x, span1.x), y0}, {std::min(span0.y, span1.y), y1}};
    if (rect.max.x - rect.min.x <= kSeam || rect.max.y - rect.min.y <= kSeam) continue;
    float depth = -1.0f;
    for (const Polygon& face : faces) depth = std::max(depth, face.DeepestBetween(y0, y1));
    _occluders.push_back({{rect.min - kSeam, rect.max + kSeam}, depth});
    _sorted = false;
  }
}

Occlusion::Polygon Occlusion::Face(const Bounds& box, int axis, float plane) const {
  const int u = (axis + 1) % 3, v = (axis + 2) % 3;
  const glm::vec2 corners[4] = {
      {box.min[u], box.min[v]}, {box.max[u], box.min[v]}, {box.max[u], box.max[v]}, {box.min[u], box.max[v]}};
  std::array<glm::vec4, 4> clip;
  for (int i = 0; i < 4; ++i) {
    glm::vec4 world(0.0f, 0.0f, 0.0f, 1.0f);
    world[axis] = plane;
    world[u] = corners[i].x;
    world[v] = corners[i].y;
    clip[i] = _viewProj * world;
  }
  // Cut at the camera's plane in clip space (where the face is still flat and straight),
  // then divided onto the screen.
  Polygon face;
  const auto keep = [&](const glm::vec4& c) { face.Add(glm::vec3(c) / c.w); };
  for (int i = 0; i < 4; ++i) {
    const glm::vec4 &a = clip[i], &b = clip[(i + 1) % 4];
    const float da = a.w - kNearW, db = b.w - kNearW;
    if (da >= 0.0f) keep(a);
    if ((da >= 0.0f) != (db >= 0.0f)) keep(a + (b - a) * (da / (da - db)));
  }
  return face;
}

bool Occlusion::Hides(const Bounds& bounds) const {
  if (_occluders.empty()) return false;
  Rect rect{glm::vec2(1.0f), glm::vec2(-1.0f)};
  float nearest = 1.0f;
  for (int i = 0; i < 8; ++i) {
    const glm::vec4 corner((i & 1) ? bounds.max.x : bounds.min.x, (i & 2) ? bounds.max.y : bounds.min.y,
                           (i & 4) ? bounds.max.z : bounds.min.z, 1.0f);
    const glm::vec4 clip = _viewProj * corner;
    if (clip.w <= kNearW) return false;
    const glm::vec2 p = glm::vec2(clip) / clip.w;
    rect.min = glm::min(rect.min, p);
    rect.max = glm::max(rect.max, p);
    nearest = std::min(nearest, clip.z / clip.w);
  }
  // Only the part on screen needs covering.
  rect.min = glm::max(rect.min, glm::vec2(-1.0f));
  rect.max = glm::min(rect.max, glm::vec2(1.0f));
  if (rect.max.x <= rect.min.x || rect.max.y <= rect.min.y) return false;  // the frustum's call
  _budget = kCoverBudget;
  SortByDepth();
  return Covered(rect, nearest, 0);
}

namespace {

// Share of the screen a rectangle covers (normalised device units: the screen is 2 x 2).
float Share(glm::vec2 min, glm::vec2 max) {
  const glm::vec2 size =
      glm::max(glm::min(max, glm::vec2(1.0f)) - glm::max(min, glm::vec2(-1.0f)), glm::vec2(0.0f));
  return size.x * size.y / 4.0f;
}

}  // namespace

bool Occlusion::ScreenRect(const Bounds& box, Rect& rect, float& nearest, float& farthest) const {
  rect = {glm::vec2(std::numeric_limits<float>::max()), glm::vec2(std::numeric_limits<float>::lowest())};
  nearest = std::numeric_limits<float>::max();
  farthest = std::numeric_limits<float>::lowest();
  for (int i = 0; i < 8; ++i) {
    const glm::vec4 clip =
        _viewProj * glm::vec4((i & 1) ? box.max.x : box.min.x, (i & 2) ? box.max.y : box.min.y,
                              (i & 4) ? box.max.z : box.min.z, 1.0f);
    if (clip.w <= kNearW) return false;
    const glm::vec3 p = glm::vec3(clip) / clip.w;
    rect.min = glm::min(rect.min, glm::vec2(p));
    rect.max = glm::max(rect.max, glm::vec2(p));
    nearest = std::min(nearest, p.z);
    farthest = std::max(farthest, p.z);
  }
  return true;
}

void Occlusion::VisibleParts(const Bounds& box, float minShare, std::vector<Bounds>& parts) const {
  parts.clear();
  if (_occluders.empty()) return;
  Rect rect;
  float nearest = 0.0f, farthest = 0.0f;
  if (!ScreenRect(box, rect, nearest, farthest)) return;
  const float whole = Share(rect.min, rect.max);
  if (whole < minShare) return;
  Uncovered({glm::max(rect.min, glm::vec2(-1.0f)), glm::min(rect.max, glm::vec2(1.0f))}, nearest, _pieces);
  if (_pieces.empty()) return;  // hidden whole: Hides' call, not this one's
  if (_pieces.size() > kMaxParts) {
    Rect all = _pieces.front();
    for (const Rect& piece : _pieces) {
      all.min = glm::min(all.min, piece.min);
      all.max = glm::max(all.max, piece.max);
    }
    _pieces.assign(1, all);
  }
  // What shows of the box lies on its faces toward the camera: the part for a piece spans
  // where the rays through the piece's corners meet those faces. Widened a little against
  // rounding, and so that a part on one face still has a thickness to be lit by.
  const glm::vec3 margin = box.Size() * 0.01f;
  float drawn = 0.0f;
  for (const Rect& piece : _pieces) {
    Bounds part;
    if (!OnFacesToward(box, piece, part)) continue;  // the piece misses the box's outline
    part.min = glm::max(part.min - margin, box.min);
    part.max = glm::min(part.max + margin, box.max);
    Rect shown;
    float partNearest = 0.0f, partFarthest = 0.0f;
    if (!ScreenRect(part, shown, partNearest, partFarthest)) {
      parts.clear();  // a part across the camera's plane: in doubt
      return;
    }
    drawn += Share(shown.min, shown.max);
    parts.push_back(part);
  }
  if (parts.empty()) return;  // rounding: draw it whole
  if (whole - drawn < minShare) parts.clear();
}

bool Occlusion::OnFacesToward(const Bounds& box, const Rect& piece, Bounds& part) const {
  std::array<glm::vec3, 4> rays;  // from the eye through the piece's corners
  for (int i = 0; i < 4; ++i) {
    const glm::vec4 far = _inverseViewProj * glm::vec4((i & 1) ? piece.max.x : piece.min.x,
                                                       (i & 2) ? piece.max.y : piece.min.y, 1.0f, 1.0f);
    rays[i] = glm::vec3(far) / far.w - _eye;
  }
  bool any = false;
  part = {glm::vec3(std::numeric_limits<float>::max()), glm::vec3(std::numeric_limits<float>::lowest())};
  for (int axis = 0; axis < 3; ++axis) {
    const bool below = _eye[axis]<box.min[axis], above = _eye[axis]> box.max[axis];
    if (!below && !above) continue;
    const float plane = below ? box.min[axis] : box.max[axis];
    // Where the rays meet the face's plane; a ray that does not (it runs along the plane or
    // away from it) leaves the whole face in play.
    Bounds hit{glm::vec3(std::numeric_limits<float>::max()), glm::vec3(std::numeric_limits<float>::lowest())};
    bool bounded = true;
    for (const glm::vec3& ray : rays) {
      const float t = (plane - _eye[axis]) / ray[axis];
      if (!(t > 0.0f) || !std::isfinite(t)) {
        bounded = false;
        break;
      }
      hit.Encapsulate(_eye + ray * t);
    }
    Bounds face = box;
    face.min[axis] = face.max[axis] = plane;
    if (bounded) {
      face.min = glm::max(face.min, hit.min);
      face.max = glm::min(face.max, hit.max);
      face.min[axis] = face.max[axis] = plane;
      if (face.max.x < face.min.x || face.max.y < face.min.y || face.max.z < face.min.z) continue;
    }
    part.Encapsulate(face.min);
    part.Encapsulate(face.max);
    any = true;
  }
  return any;
}

void Occlusion::Uncovered(const Rect& within, float depth, std::vector<Rect>& out) const {
  out.clear();
  if (within.max.x <= within.min.x || within.max.y <= within.min.y) return;
  _cut.clear();
  _edges.assign({within.min.y, within.max.y});
  SortByDepth();
  for (const Occluder& o : _occluders) {
    if (o.depth >= depth) break;  // the rest are deeper still
    const Rect cut{glm::max(o.rect.min, within.min), glm::min(o.rect.max, within.max)};
    if (cut.max.x <= cut.min.x || cut.max.y <= cut.min.y) continue;
    _cut.push_back(cut);
    _edges.push_back(cut.min.y);
    _edges.push_back(cut.max.y);
  }
  std::sort(_edges.begin(), _edges.end());
  _edges.erase(std::unique(_edges.begin(), _edges.end()), _edges.end());
  std::sort(_cut.begin(), _cut.end(), [](const Rect& a, const Rect& b) { return a.min.y < b.min.y; });
  // Rows between consecutive heights: every occluder spans a row whole or misses it. What
  // a row leaves between its spans continues a rectangle of the row below when it has the
  // same sides, so a gap down the screen stays one rectangle.
  // Walked upward with the occluders that span the current row: those begun below it and
  // not yet ended.
  _above.clear();
  _active.clear();
  std::size_t next = 0;
  for (std::size_t e = 0; e + 1 < _edges.size(); ++e) {
    const float y0 = _edges[e], y1 = _edges[e + 1];
    while (next < _cut.size() && _cut[next].min.y <= y0) _active.push_back(_cut[next++]);
    std::erase_if(_active, [y1](const Rect& r) { return r.max.y < y1; });
    _spans.clear();
    for (const Rect& r : _active) _spans.emplace_back(r.min.x, r.max.x);
    std::sort(_spans.begin(), _spans.end(), [](glm::vec2 a, glm::vec2 b) { return a.x < b.x; });
    _row.clear();
    const auto leave = [&](float x0, float x1) {
      for (std::size_t i : _above)
        if (out[i].min.x == x0 && out[i].max.x == x1) {
          out[i].max.y = y1;
          _row.push_back(i);
          return;
        }
      _row.push_back(out.size());
      out.push_back({{x0, y0}, {x1, y1}});
    };
    float x = within.min.x;
    for (const glm::vec2 span : _spans) {
      if (span.x > x) leave(x, span.x);
      x = std::max(x, span.y);
    }
    if (x < within.max.x) leave(x, within.max.x);
    // Copied, not swapped: a swap would pass the shorter buffer to and fro, and steady
    // frames would allocate.
    _above.assign(_row.begin(), _row.end());
  }
}

void Occlusion::SortByDepth() const {
  if (_sorted) return;
  std::sort(_occluders.begin(), _occluders.end(),
            [](const Occluder& a, const Occluder& b) { return a.depth < b.depth; });
  _sorted = true;
}

bool Occlusion::Covered(const Rect& rect, float depth, std::size_t first) const {
  if (--_budget < 0) return false;  // too many pieces to follow: say it shows
  for (std::size_t i = first; i < _occluders.size(); ++i) {
    const Occluder& o = _occluders[i];
    if (o.depth >= depth) return false;  // the rest are deeper still
    const Rect& r = o.rect;
    if (r.min.x >= rect.max.x || r.max.x <= rect.min.x || r.min.y >= rect.max.y || r.max.y <= rect.min.y)
      continue;  // apart
    // What this occluder leaves of the rectangle: up to four pieces, each of which the
    // occluders after it must cover.
    const float lowY = std::max(rect.min.y, r.min.y), highY = std::min(rect.max.y, r.max.y);
    const Rect pieces[4] = {{rect.min, {rect.max.x, r.min.y}},
                            {{rect.min.x, r.max.y}, rect.max},
                            {{rect.min.x, lowY}, {r.min.x, highY}},
                            {{r.max.x, lowY}, {rect.max.x, highY}}};
    for (const Rect& piece : pieces)
      if (piece.max.x > piece.min.x && piece.max.y > piece.min.y && !Covered(piece, depth, i + 1))
        return false;
    return true;
  }
  return false;
}

}  // namespace Engine
