/*
 * Draws each icon by appending a few simple shapes to the painter. BuildIcon picks the icon, and
 * the helpers give their coordinates in the unit square and pass the transform on, so the painter
 * does the mapping to pixels. Concave outlines are split into overlapping convex pieces, because
 * the painter fills a polygon as a fan from one point. Curves choose their segment count from
 * their size on screen.
 */
#include "engine/ui/UiIcons.h"

#include <algorithm>
#include <cmath>

namespace Engine::detail {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDegrees = kPi / 180.0f;

// Enough arc segments for a smooth curve at the icon's size on screen.
int ArcSegments(const Affine2D& transform, float radius, float sweep) {
  // Arc length in pixels, taking the x axis's length as pixels per unit, with about 4 pixels to a
  // segment. At 26 pixels per unit, a full circle of radius 0.66 is about 107.8 pixels long and
  // gets 26 segments.
  const float pixels =
      std::sqrt(transform.axisX.x * transform.axisX.x + transform.axisX.y * transform.axisX.y) * radius *
      sweep;
  return std::clamp(static_cast<int>(pixels / 4.0f), 4, 48);
}

void Speaker(UiPainter& painter, const Affine2D& t, std::uint32_t color) {
  // The box overlaps the cone a little so that no seam shows between the two pieces.
  const glm::vec2 box[4] = {{-0.85f, -0.28f}, {-0.42f, -0.28f}, {-0.42f, 0.28f}, {-0.85f, 0.28f}};
  const glm::vec2 cone[4] = {{-0.5f, -0.28f}, {-0.05f, -0.72f}, {-0.05f, 0.72f}, {-0.5f, 0.28f}};
  painter.Polygon(t, box, 4, color);
  painter.Polygon(t, cone, 4, color);
}

// Four segments give five points per corner, 20 in all, well within the buffer.
void Phone(UiPainter& painter, const Affine2D& t, std::uint32_t color) {
  glm::vec2 outline[kMaxPolygonPoints];
  const int count = RoundedRectOutline({-0.34f, -0.78f}, {0.34f, 0.78f}, 0.14f, 4, outline);
  painter.Polygon(t, outline, count, color);
}

// `degrees` is the whole opening, centred on the x axis. A first radius of 0.35 puts the second
// band at 0.63; each is 0.13 thick, which leaves a gap of 0.15. With bothSides the bands are
// repeated around the angle pi.
void Waves(UiPainter& painter, const Affine2D& t, glm::vec2 center, float firstRadius, float degrees,
           bool bothSides, std::uint32_t color) {
  const float half = degrees * 0.5f * kDegrees;
  for (int i = 0; i < 2; ++i) {
    const float r = firstRadius + 0.28f * static_cast<float>(i);
    const int segments = ArcSegments(t, r, 2.0f * half);
    painter.Arc(t, center, r - 0.065f, r + 0.065f, -half, half, segments, color);
    if (bothSides) painter.Arc(t, center, r - 0.065f, r + 0.065f, kPi - half, kPi + half, segments, color);
  }
}

// The ring leaves a hole of radius 0.28. Teeth sit 45 degrees apart and start at 0.58, inside the
// ring's outer radius of 0.66, so no gap shows at their roots.
void Gear(UiPainter& painter, const Affine2D& t, std::uint32_t color) {
  painter.Arc(t, {0.0f, 0.0f}, 0.28f, 0.66f, 0.0f, 2.0f * kPi, ArcSegments(t, 0.66f, 2.0f * kPi), color);
  for (int tooth = 0; tooth < 8; ++tooth) {
    const float a = static_cast<float>(tooth) * 45.0f * kDegrees;
    const glm::vec2 out(std::cos(a), std::sin(a));
    const glm::vec2 side(-out.y, out.x);
    // Tapered teeth, rooted inside the ring.
    const glm::vec2 quad[4] = {out * 0.58f - side * 0.17f, out * 0.95f - side * 0.12f,
                               out * 0.95f + side * 0.12f, out * 0.58f + side * 0.17f};
    painter.Polygon(t, quad, 4, color);
  }
}

// A tilted oval note head.
void NoteHead(UiPainter& painter, const Affine2D& t, glm::vec2 center, std::uint32_t color) {
  constexpr float kRadiusX = 0.29f, kRadiusY = 0.2f, kTilt = 25.0f * kDegrees;
  // ArcSegments may return as few as 4, which would look angular on a closed oval, so at least 12
  // points are used.
  const int count = std::clamp(ArcSegments(t, kRadiusX, 2.0f * kPi), 12, kMaxPolygonPoints);
  const glm::vec2 along(std::cos(kTilt), std::sin(kTilt)), across(-along.y, along.x);
  glm::vec2 outline[kMaxPolygonPoints];
  for (int i = 0; i < count; ++i) {
    const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(count);
    // An ellipse in its own tilted axes. The loop stops before a full turn, so the first point is
    // not repeated.
    outline[i] = center + along * (kRadiusX * std::cos(a)) + across * (kRadiusY * std::sin(a));
  }
  painter.Polygon(t, outline, count, color);
}

// Two eighth notes joined by a beam. Stems and beam are thick enough to stay two pixels
// wide or more on a 52-pixel icon.
void Notes(UiPainter& painter, const Affine2D& t, std::uint32_t color) {
  const glm::vec2 leftHead{-0.46f, -0.6f}, rightHead{0.42f, -0.44f};
  // Stems rise from the right of each head into the beam.
  constexpr float kStemX = 0.22f, kStemWidth = 0.13f;
  // The stems land at x = -0.24 and 0.64, inside the heads' half width of 0.29.
  const float leftStem = leftHead.x + kStemX, rightStem = rightHead.x + kStemX;
  NoteHead(painter, t, leftHead, color);
  NoteHead(painter, t, rightHead, color);
  // Each stem starts inside its head and ends halfway up the beam's end: 0.62 lies between 0.5 and
  // 0.74, and 0.78 between 0.66 and 0.9.
  painter.Bar(t, {leftStem, leftHead.y + 0.05f}, {leftStem, 0.62f}, kStemWidth, color);
  painter.Bar(t, {rightStem, rightHead.y + 0.05f}, {rightStem, 0.78f}, kStemWidth, color);
  // The beam climbs to the right, as the heads do, and covers the stems' tops.
  const float half = kStemWidth * 0.5f;
  const glm::vec2 beam[4] = {
      {leftStem - half, 0.5f}, {rightStem + half, 0.66f}, {rightStem + half, 0.9f}, {leftStem - half, 0.74f}};
  painter.Polygon(t, beam, 4, color);
}

}  // namespace

// Pieces are appended in call order, so bars that cross an icon come after it. None adds nothing.
void BuildIcon(UiPainter& painter, const Affine2D& t, ImageIcon icon, std::uint32_t color) {
  switch (icon) {
    case ImageIcon::None:
      break;
    case ImageIcon::SoundOn:
      Speaker(painter, t, color);
      // The waves are centred on the cone's wide end at x = -0.05 and open 45 degrees up and down.
      Waves(painter, t, {-0.05f, 0.0f}, 0.35f, 90.0f, false, color);
      break;
    case ImageIcon::SoundOff:
      Speaker(painter, t, color);
      painter.Bar(t, {0.22f, -0.32f}, {0.86f, 0.32f}, 0.15f, color);
      painter.Bar(t, {0.22f, 0.32f}, {0.86f, -0.32f}, 0.15f, color);
      break;
    case ImageIcon::VibrationOn:
      Phone(painter, t, color);
      // The first band's inner edge is at radius 0.435. At 30 degrees that is x = 0.377, still
      // clear of the phone's side at 0.34.
      Waves(painter, t, {0.0f, 0.0f}, 0.5f, 60.0f, true, color);
      break;
    case ImageIcon::VibrationOff:
      Phone(painter, t, color);
      painter.Bar(t, {-0.82f, 0.82f}, {0.82f, -0.82f}, 0.14f, color);
      break;
    case ImageIcon::MusicOn:
      Notes(painter, t, color);
      break;
    case ImageIcon::MusicOff:
      Notes(painter, t, color);
      painter.Bar(t, {-0.82f, 0.82f}, {0.82f, -0.82f}, 0.14f, color);
      break;
    case ImageIcon::Gear:
      Gear(painter, t, color);
      break;
    case ImageIcon::Play: {
      const glm::vec2 triangle[3] = {{-0.55f, -0.8f}, {0.85f, 0.0f}, {-0.55f, 0.8f}};
      painter.Polygon(t, triangle, 3, color);
      break;
    }
    case ImageIcon::Pause: {
      const glm::vec2 left[4] = {{-0.6f, -0.75f}, {-0.15f, -0.75f}, {-0.15f, 0.75f}, {-0.6f, 0.75f}};
      const glm::vec2 right[4] = {{0.15f, -0.75f}, {0.6f, -0.75f}, {0.6f, 0.75f}, {0.15f, 0.75f}};
      painter.Polygon(t, left, 4, color);
      painter.Polygon(t, right, 4, color);
      break;
    }
    case ImageIcon::Close:
      painter.Bar(t, {-0.7f, -0.7f}, {0.7f, 0.7f}, 0.22f, color);
      painter.Bar(t, {-0.7f, 0.7f}, {0.7f, -0.7f}, 0.22f, color);
      break;
  }
}

}  // namespace Engine::detail
