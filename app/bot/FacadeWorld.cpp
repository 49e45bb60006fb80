/*
 * Does the flat geometry for testing searchlights against boxes on the facade. A beam's yaw at a
 * given time comes from YawAt, SegmentAt turns that yaw into a segment in x and y, and Distance
 * measures the segment against a box.
 */
#include "app/bot/FacadeWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Rotation.h"

namespace App::Bot {

FacadeBox FacadeBox::Union(const FacadeBox& other) const {
  return {glm::min(min, other.min), glm::max(max, other.max)};
}

const char* HazardName(HazardKind kind) {
  switch (kind) {
    case HazardKind::Conditioner:
      return "Conditioner";
    case HazardKind::Police:
      return "Police";
    case HazardKind::Helicopter:
      return "Helicopter";
  }
  return "?";
}

namespace {

// On each axis the gap is positive outside the box and clamped to zero within it, so a point
// inside gives 0. For x from 0 to 2, a point at x = 5 has a gap of 3.
float PointBoxDistance(glm::vec2 p, const FacadeBox& box) {
  const glm::vec2 d = glm::max(glm::max(box.min - p, p - box.max), glm::vec2(0.0f));
  return std::sqrt(d.x * d.x + d.y * d.y);
}

float PointSegmentDistance(glm::vec2 p, const FacadeSegment& s) {
  const glm::vec2 ab = s.b - s.a;
  const float length2 = ab.x * ab.x + ab.y * ab.y;
  // A segment of zero length is treated as its start point, which avoids dividing by zero.
  const float t =
      length2 > 0.0f ? std::clamp(((p.x - s.a.x) * ab.x + (p.y - s.a.y) * ab.y) / length2, 0.0f, 1.0f) : 0.0f;
  const glm::vec2 d = s.a + ab * t - p;
  return std::sqrt(d.x * d.x + d.y * d.y);
}

// Liang-Barsky: does the segment pass through the box?
bool SegmentCrossesBox(const FacadeSegment& s, const FacadeBox& box) {
  // The part of the segment, as fractions of its length, still inside every edge tested so far;
  // once it is empty the segment misses.
  float t0 = 0.0f;
  float t1 = 1.0f;
  const glm::vec2 d = s.b - s.a;
  const float p[4] = {-d.x, d.x, -d.y, d.y};
  const float q[4] = {s.a.x - box.min.x, box.max.x - s.a.x, s.a.y - box.min.y, box.max.y - s.a.y};
  for (int i = 0; i < 4; ++i) {
    // Parallel to this edge: there is no crossing to compute, so being on the outer side decides
    // it.
    if (p[i] == 0.0f) {
      if (q[i] < 0.0f) return false;
      continue;
    }
    const float r = q[i] / p[i];
    if (p[i] < 0.0f)
      t0 = std::max(t0, r);
    else
      t1 = std::min(t1, r);
    if (t0 > t1) return false;
  }
  return true;
}

}  // namespace

float Distance(const FacadeSegment& segment, const FacadeBox& box) {
  if (SegmentCrossesBox(segment, box)) return 0.0f;
  float best = std::min(PointBoxDistance(segment.a, box), PointBoxDistance(segment.b, box));
  // When the two do not meet, the shortest gap involves a segment end or a box corner, so these
  // six distances are enough.
  const glm::vec2 corners[4] = {box.min, {box.max.x, box.min.y}, box.max, {box.min.x, box.max.y}};
  for (const glm::vec2& corner : corners) best = std::min(best, PointSegmentDistance(corner, segment));
  return best;
}

float Beam::YawAt(float secondsFromNow) const {
  // One cycle is a leg there and a leg back. With a leg of 2 seconds, t = 3.5 is on the way back
  // and gives u = 0.25.
  const float cycle = 2.0f * legDuration;
  float t = std::fmod(phase + secondsFromNow, cycle);
  // fmod keeps the sign of its first argument, so a negative time is shifted into the cycle.
  if (t < 0.0f) t += cycle;
  // The way back plays the same ease reversed in time.
  const float u = t < legDuration ? t / legDuration : 1.0f - (t - legDuration) / legDuration;
  return minYaw + (maxYaw - minYaw) * Engine::EvaluateEase(ease, u);
}

FacadeSegment Beam::SegmentAt(float yaw, float zNear, float zFar) const {
  const glm::vec3 forward =
      parentRotation * Engine::EulerToQuat({pitch, yaw, roll}) * glm::vec3(0.0f, 0.0f, 1.0f);
  constexpr float kReach = 50.0f;  // the cast's length
  float s0 = 0.0f;
  float s1 = kReach;
  if (std::abs(forward.z) > 1e-4f) {
    const float sNear = (zNear - origin.z) / forward.z;
    const float sFar = (zFar - origin.z) / forward.z;
    // Clips the beam to the robber's depths. From z = -10 with forward.z = 0.5, depths 0 to 1 give
    // 20 to 22 along the beam. Depths wholly behind the origin collapse to its start.
    s0 = std::clamp(std::min(sNear, sFar), 0.0f, kReach);
    s1 = std::clamp(std::max(sNear, sFar), 0.0f, kReach);
  } else if (origin.z < zNear || origin.z > zFar) {
    s1 = 0.0f;  // parallel to the facade, outside the robber's depths: only its start counts
  }
  const glm::vec3 a = origin + forward * s0;
  const glm::vec3 b = origin + forward * s1;
  return {{a.x, a.y}, {b.x, b.y}};
}

}  // namespace App::Bot
