#include "engine/rope/Rope.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/rope/RopeAttachment.h"
#include "engine/rope/RopeCollider.h"
#include "engine/rope/RopeSystem.h"

namespace Engine {

namespace {

// Room for an 80 m rope at the default spacing before any vector grows.
constexpr std::size_t kReservedParticles = 400;
// Share of a particle's sliding motion lost when it is pushed out of a collider.
constexpr float kFriction = 0.3f;

int SegmentsFor(float length, float spacing) {
  return std::max(1, static_cast<int>(std::ceil(length / spacing - 1e-4f)));
}

}  // namespace

Rope::Rope() {
  _near.reserve(8);
  _sides.reserve(kReservedParticles);
  _positions.reserve(kReservedParticles);
  _previous.reserve(kReservedParticles);
  _inverseMass.reserve(kReservedParticles);
}

Rope::~Rope() = default;

void Rope::OnEnable() { GetScene().GetOrAddSystem<RopeSystem>().Add(*this); }
void Rope::OnDisable() { GetScene().GetOrAddSystem<RopeSystem>().Remove(*this); }

float Rope::SegmentRest(int segment) const {
  const int segments = static_cast<int>(_positions.size()) - 1;
  const int partial = _partialAtStart ? 0 : segments - 1;
  if (segment != partial) return _layoutSpacing;
  return std::max(_restLength - (segments - 1) * _layoutSpacing, 1e-4f);
}

float Rope::CurrentLength() const {
  float length = 0.0f;
  for (std::size_t i = 1; i < _positions.size(); ++i)
    length += glm::distance(_positions[i - 1], _positions[i]);
  return length;
}

void Rope::SetRestLength(float length, RopeEnd end) {
  if (!std::isfinite(length)) return;
  length = std::max(length, 1e-3f);
  if (!_laidOut) {
    _restLength = length;
    _partialAtStart = end == RopeEnd::Start;
    return;
  }
  Resize(SegmentsFor(length, _layoutSpacing), end, length);
  _restLength = length;
  _partialAtStart = end == RopeEnd::Start;
  KeepWithinLimit();
}

int Rope::SpacingSteps(float length) const {
  if (maxParticles <= 0) return 0;
  const int limit = std::max(maxParticles, 3);
  int steps = 0;
  while (steps < 30 && SegmentsFor(length, std::ldexp(_baseSpacing, steps)) + 1 > limit) ++steps;
  return steps;
}

void Rope::KeepWithinLimit() {
  if (maxParticles <= 0) return;
  const int limit = std::max(maxParticles, 3);
  while (ParticleCount() > limit) Coarsen();
  // Half the limit, so a rope near a threshold does not switch back and forth.
  while (_layoutSpacing > 1.5f * _baseSpacing && 2 * (ParticleCount() - 1) + 1 <= limit / 2) Refine();
}

void Rope::Coarsen() {
  // Counted from the end without the partial segment, the particles at even ranks are
  // 2 spacings apart at rest; they stay, with the last one (the partial segment grows to
  // at most 2 spacings).
  const int last = ParticleCount() - 1;
  int kept = 0;
  for (int i = 0; i <= last; ++i) {
    const int rank = _partialAtStart ? last - i : i;
    if (rank != last && rank % 2 != 0) continue;
    _positions[kept] = _positions[i];
    _previous[kept] = _previous[i];
    _inverseMass[kept] = _inverseMass[i];
    ++kept;
  }
  _positions.resize(kept);
  _previous.resize(kept);
  _inverseMass.resize(kept);
  _layoutSpacing *= 2.0f;
  const RopeEnd end = _partialAtStart ? RopeEnd::Start : RopeEnd::End;
  Resize(SegmentsFor(_restLength, _layoutSpacing), end, _restLength);  // float rounding at the edges
}

void Rope::Refine() {
  // Every full segment gets a particle at its middle; the partial one too, one fine spacing
  // from its full end, when it is longer than that. Filled from the back, in place.
  const int segments = ParticleCount() - 1;
  const int partial = _partialAtStart ? 0 : segments - 1;
  const float partialRest = SegmentRest(partial);
  const float fine = 0.5f * _layoutSpacing;
  const bool splitPartial = SegmentsFor(_restLength, fine) == 2 * (segments - 1) + 2;
  const int count = segments + 1 + (segments - 1) + (splitPartial ? 1 : 0);
  _positions.resize(count);
  _previous.resize(count);
  _inverseMass.resize(count);
  int write = count - 1;
  for (int i = segments; i >= 0; --i) {
    const glm::vec3 position = _positions[i], previous = _previous[i];
    _positions[write] = position;
    _previous[write] = previous;
    _inverseMass[write] = 1.0f;
    --write;
    if (i == 0) break;
    const int segment = i - 1;
    float t = 0.5f;  // from particle `segment` towards particle i
    if (segment == partial) {
      if (!splitPartial) continue;
      t = _partialAtStart ? 1.0f - fine / partialRest : fine / partialRest;
    }
    _positions[write] = _positions[segment] + (position - _positions[segment]) * t;
    _previous[write] = _previous[segment] + (previous - _previous[segment]) * t;
    _inverseMass[write] = 1.0f;
    --write;
  }
  _layoutSpacing = fine;
  const RopeEnd end = _partialAtStart ? RopeEnd::Start : RopeEnd::End;
  Resize(SegmentsFor(_restLength, _layoutSpacing), end, _restLength);
}

void Rope::Resize(int segments, RopeEnd end, float length) {
  const int current = static_cast<int>(_positions.size()) - 1;
  if (segments == current) return;
  const bool atStart = end == RopeEnd::Start;
  const int last = current;  // index of the end particle
  if (segments < current) {
    // Take particles next to the cursor's end particle; the end particle itself stays (it is
    // usually pinned).
    const int count = current - segments;
    const int first = atStart ? 1 : last - count;
    _positions.erase(_positions.begin() + first, _positions.begin() + first + count);
    _previous.erase(_previous.begin() + first, _previous.begin() + first + count);
    _inverseMass.erase(_inverseMass.begin() + first, _inverseMass.begin() + first + count);
    return;
  }
  // New particles go on the line from the end particle to its neighbour, spread in
  // proportion to their rest distances, so the rope keeps its shape and nothing jumps.
  const int count = segments - current;
  const int endIndex = atStart ? 0 : last;
  const int neighbour = atStart ? 1 : last - 1;
  const glm::vec3 e = _positions[endIndex], n = _positions[neighbour];
  const glm::vec3 ePrev = _previous[endIndex], nPrev = _previous[neighbour];
  const float partial = std::max(length - (segments - 1) * _layoutSpacing, 1e-4f);
  const float restSpan = partial + count * _layoutSpacing;
  const int insertAt = atStart ? 1 : last;
  _positions.insert(_positions.begin() + insertAt, count, glm::vec3(0.0f));
  _previous.insert(_previous.begin() + insertAt, count, glm::vec3(0.0f));
  _inverseMass.insert(_inverseMass.begin() + insertAt, count, 1.0f);
  for (int j = 1; j <= count; ++j) {
    const float t = (partial + (j - 1) * _layoutSpacing) / restSpan;
    // j = 1 sits next to the end particle.
    const int index = atStart ? insertAt + (j - 1) : insertAt + (count - j);
    _positions[index] = e + (n - e) * t;
    _previous[index] = ePrev + (nPrev - ePrev) * t;
  }
}

void Rope::ResetParticles() { _laidOut = false; }

void Rope::LayOut(std::span<RopeAttachment* const> attachments) {
  _baseSpacing = std::max(spacing, 1e-3f);
  _layoutSpacing = std::ldexp(_baseSpacing, SpacingSteps(_restLength));
  const int segments = SegmentsFor(_restLength, _layoutSpacing);
  const int count = segments + 1;
  _positions.assign(count, glm::vec3(0.0f));
  _inverseMass.assign(count, 1.0f);
  _laidOut = true;

  const RopeAttachment* startPin = nullptr;
  const RopeAttachment* endPin = nullptr;
  for (const RopeAttachment* attachment : attachments) {
    const int index = attachment->ParticleIndex(count);
    if (index == 0 && !startPin) startPin = attachment;
    if (index == count - 1 && !endPin) endPin = attachment;
  }
  const glm::vec3 down = glm::length(gravity) > 0.0f ? glm::normalize(gravity) : glm::vec3(0.0f, -1.0f, 0.0f);
  if (startPin && endPin) {
    const glm::vec3 a = startPin->Target()->Position(), b = endPin->Target()->Position();
    for (int i = 0; i < count; ++i) _positions[i] = a + (b - a) * (static_cast<float>(i) / segments);
  } else {
    // Hang straight down from the pinned end, or from the rope's node.
    const bool fromEnd = endPin && !startPin;
    const glm::vec3 top = startPin ? startPin->Target()->Position()
                          : endPin ? endPin->Target()->Position()
                                   : GetNode().Position();
    float along = 0.0f;
    for (int k = 0; k < count; ++k) {
      const int i = fromEnd ? count - 1 - k : k;
      _positions[i] = top + down * along;
      if (k < segments) along += SegmentRest(fromEnd ? i - 1 : i);
    }
  }
  _previous = _positions;
  _lastDt = 0.0f;
}

void Rope::Simulate(float delta, std::span<RopeAttachment* const> attachments,
                    std::span<RopeCollider* const> colliders) {
  if (!_laidOut) LayOut(attachments);
  if (!(delta > 0.0f)) return;
  const int substeps = std::clamp(static_cast<int>(std::ceil(delta / std::max(maxSubstep, 1e-4f) - 1e-3f)), 1,
                                  std::max(maxSubsteps, 1));
  const float dt = delta / substeps;
  for (int s = 0; s < substeps; ++s)
    Substep(dt, static_cast<float>(s + 1) / substeps, attachments, colliders);
  if (OnSimulated.HasHandlers()) OnSimulated.Raise();
}

void Rope::Substep(float dt, float alpha, std::span<RopeAttachment* const> attachments,
                   std::span<RopeCollider* const> colliders) {
  const int count = static_cast<int>(_positions.size());
  std::fill(_inverseMass.begin(), _inverseMass.end(), 1.0f);
  for (const RopeAttachment* attachment : attachments) {
    const int index = attachment->ParticleIndex(count);
    _inverseMass[index] = 0.0f;
    _previous[index] = _positions[index];
    _positions[index] = attachment->FramePosition(alpha);
  }

  // Verlet with the velocity of the last substep (substeps differ between frames).
  const float lastDt = _lastDt > 0.0f ? _lastDt : dt;
  const float keep = 1.0f / (1.0f + std::max(damping, 0.0f) * dt);
  const glm::vec3 fall = gravity * (dt * dt);
  for (int i = 0; i < count; ++i) {
    if (_inverseMass[i] == 0.0f) continue;
    glm::vec3 velocity = (_positions[i] - _previous[i]) / lastDt * keep;
    const float speed = glm::length(velocity);
    if (!(speed <= maxSpeed))
      velocity = speed > 0.0f && std::isfinite(speed) ? velocity * (maxSpeed / speed) : glm::vec3(0.0f);
    _previous[i] = _positions[i];
    _positions[i] += velocity * dt + fall;
  }
  _lastDt = dt;

  FindNearColliders(colliders);
  SweepParticles();
  for (int it = 0; it < iterations; ++it) {
    SolveDistances(it % 2 == 0);
    Collide(it == iterations - 1);
  }

  // A rope barely resists compression: one soft pass spreads bunched particles.
  if (compressionStiffness > 0.0f) {
    for (int k = 0; k + 1 < count; ++k) {
      const float wi = _inverseMass[k], wj = _inverseMass[k + 1];
      if (wi + wj == 0.0f) continue;
      const glm::vec3 d = _positions[k + 1] - _positions[k];
      const float length = glm::length(d);
      const float rest = SegmentRest(k);
      if (length >= rest || length < 1e-6f) continue;
      const glm::vec3 correction = d * (compressionStiffness * (length - rest) / (length * (wi + wj)));
      _positions[k] += wi * correction;
      _positions[k + 1] -= wj * correction;
    }
  }
}

namespace {

// One distance constraint: pulls particles a and b back to `rest` apart if they are farther
// (a rope only pulls), each by its share of inverse mass. Plain floats in a fixed order: the
// sweep below runs it thousands of times a frame.
inline void Pull(glm::vec3& a, glm::vec3& b, float wa, float wb, float rest) {
  const float wsum = wa + wb;
  if (wsum == 0.0f) return;
  const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
  const float squared = dx * dx + dy * dy + dz * dz;
  if (squared <= rest * rest) return;  // slack
  const float length = std::sqrt(squared);
  const float scale = (length - rest) / (length * wsum);
  const float cx = dx * scale, cy = dy * scale, cz = dz * scale;
  a.x += wa * cx;
  a.y += wa * cy;
  a.z += wa * cz;
  b.x -= wb * cx;
  b.y -= wb * cy;
  b.z -= wb * cz;
}

}  // namespace

void Rope::SolveDistances(bool forward) {
  // Sequential sweeps, alternating direction: a correction travels the whole rope in one
  // sweep, which long ropes need (red-black order is faster per pass but converges far
  // slower along a chain).
  const int segments = static_cast<int>(_positions.size()) - 1;
  const int partial = _partialAtStart ? 0 : segments - 1;
  const float partialRest = SegmentRest(partial);
  const float fullRest = _layoutSpacing;
  glm::vec3* x = _positions.data();
  const float* w = _inverseMass.data();
  if (forward) {
    for (int k = 0; k < segments; ++k)
      Pull(x[k], x[k + 1], w[k], w[k + 1], k == partial ? partialRest : fullRest);
  } else {
    for (int k = segments - 1; k >= 0; --k)
      Pull(x[k], x[k + 1], w[k], w[k + 1], k == partial ? partialRest : fullRest);
  }
}

namespace {

// A little room around the rope, so the usual small pushes keep particles inside the box
// the near colliders were chosen for, m.
constexpr float kNearMargin = 0.5f;

// The rejections the colliders make first, written the same way (so a NaN is treated the
// same): a point outside [low, high] on some axis, a segment's box wholly on one side.
inline bool Outside(const glm::vec3& p, const glm::vec3& low, const glm::vec3& high) {
  return p.x <= low.x || p.x >= high.x || p.y <= low.y || p.y >= high.y || p.z <= low.z || p.z >= high.z;
}
// Which faces of [low, high] a point lies beyond (or on), a bit each: two points that share
// a bit span a box Apart from it. Some of the bits will do, as long as none is wrong: a point
// with any bit is outside, and segments whose ends share none are tested against each collider
// anyway. Most of a hanging rope is below its colliders, so that face is found with one test.
inline std::uint8_t SidesOf(const glm::vec3& p, const glm::vec3& low, const glm::vec3& high) {
  if (p.y <= low.y) return 1 << 2;
  return static_cast<std::uint8_t>((p.x <= low.x) | (p.x >= high.x) << 1 | (p.y <= low.y) << 2 |
                                   (p.y >= high.y) << 3 | (p.z <= low.z) << 4 | (p.z >= high.z) << 5);
}
inline bool Apart(const glm::vec3& boxLow, const glm::vec3& boxHigh, const glm::vec3& low,
                  const glm::vec3& high) {
  return boxHigh.x <= low.x || boxLow.x >= high.x || boxHigh.y <= low.y || boxLow.y >= high.y ||
         boxHigh.z <= low.z || boxLow.z >= high.z;
}

}  // namespace

void Rope::AddNear(std::size_t index) {
  const RopeCollider* collider = _colliders[index];
  const NearCollider near{collider, collider->BoundsMin() - radius, collider->BoundsMax() + radius, index};
  if (_near.empty()) {
    _reachLow = near.low;
    _reachHigh = near.high;
  } else {
    _reachLow = glm::min(_reachLow, near.low);
    _reachHigh = glm::max(_reachHigh, near.high);
  }
  _near.push_back(near);
}

void Rope::FindNearColliders(std::span<RopeCollider* const> colliders) {
  _colliders = colliders;
  _near.clear();
  _sides.resize(_positions.size());
  if (colliders.empty()) return;
  if (!nearCollidersOnly) {
    UseEveryCollider();
    return;
  }
  glm::vec3 low = _positions[0], high = _positions[0];
  for (std::size_t i = 0; i < _positions.size(); ++i) {
    low = glm::min(low, glm::min(_positions[i], _previous[i]));
    high = glm::max(high, glm::max(_positions[i], _previous[i]));
  }
  _nearLow = low - kNearMargin;
  _nearHigh = high + kNearMargin;
  for (std::size_t c = 0; c < colliders.size(); ++c)
    if (colliders[c]->Overlaps(_nearLow, _nearHigh, radius)) AddNear(c);
}

void Rope::UseEveryCollider() {
  _near.clear();
  for (std::size_t c = 0; c < _colliders.size(); ++c) AddNear(c);
  _nearLow = glm::vec3(-std::numeric_limits<float>::infinity());
  _nearHigh = glm::vec3(std::numeric_limits<float>::infinity());
}

// After a push moved `particle` while the walk over the near list was at `at`: where the
// walk goes on. If the particle left the box, the list becomes every collider, and the walk
// goes on from the same collider in it.
std::size_t Rope::KeepNear(std::size_t at, int particle) {
  if (!Outside(_positions[particle], _nearLow, _nearHigh)) return at;
  const std::size_t index = _near[at].index;
  UseEveryCollider();
  // The reach grew: sides against the old one would reject too much.
  for (std::size_t i = 0; i < _positions.size(); ++i)
    _sides[i] = SidesOf(_positions[i], _reachLow, _reachHigh);
  return index;
}

void Rope::Collide(bool applyFriction) {
  if (_near.empty()) return;
  const int count = static_cast<int>(_positions.size());
  glm::vec3* x = _positions.data();
  glm::vec3* previous = _previous.data();
  const float* w = _inverseMass.data();
  // Each particle's faces of the near colliders' reach: one beyond any face touches none of
  // them, a segment whose ends share a face neither. Kept up to date as pushes move them.
  std::uint8_t* side = _sides.data();
  for (int i = 0; i < count; ++i) side[i] = SidesOf(x[i], _reachLow, _reachHigh);
  glm::vec3 push;
  // A particle's pushes depend on nothing but itself and the colliders, in their order; so
  // collider by collider gives what particle by particle does, with the tight loop inside.
  for (std::size_t c = 0; c < _near.size(); ++c) {
    const NearCollider near = _near[c];
    for (int i = 0; i < count; ++i) {
      if (side[i] || w[i] == 0.0f || Outside(x[i], near.low, near.high)) continue;
      if (!near.collider->PushWithinBounds(x[i], radius, push)) continue;
      x[i] += push;
      if (applyFriction) {
        const glm::vec3 normal = glm::normalize(push);
        const glm::vec3 moved = x[i] - previous[i];
        previous[i] += (moved - normal * glm::dot(moved, normal)) * kFriction;
      }
      c = KeepNear(c, i);
      side[i] = SidesOf(x[i], _reachLow, _reachHigh);
    }
  }
  // Points along each segment keep the rope from cutting through an edge between two
  // particles: the deepest one inside is pushed out, its ends moved by their share (t).
  // A segment's pushes move its neighbours' ends, so here segments go in order.
  constexpr int kSamples = 5;
  for (int k = 0; k + 1 < count; ++k) {
    if (side[k] & side[k + 1]) continue;
    const float wi = w[k], wj = w[k + 1];
    if (wi + wj == 0.0f) continue;
    const glm::vec3 low = glm::min(x[k], x[k + 1]);
    const glm::vec3 high = glm::max(x[k], x[k + 1]);
    for (std::size_t c = 0; c < _near.size(); ++c) {
      const NearCollider& near = _near[c];
      if (Apart(low, high, near.low, near.high)) continue;
      float deepest = 0.0f, at = 0.5f;
      glm::vec3 best(0.0f);
      for (int sample = 0; sample < kSamples; ++sample) {
        const float t = (sample + 0.5f) / kSamples;
        if (!near.collider->Push(x[k] + (x[k + 1] - x[k]) * t, radius, push)) continue;
        const float depth = glm::dot(push, push);
        if (depth > deepest) {
          deepest = depth;
          best = push;
          at = t;
        }
      }
      if (deepest == 0.0f) continue;
      // Moves the sampled point by `best` with the least change to the two ends.
      const glm::vec3 lambda = best / (wi * (1.0f - at) * (1.0f - at) + wj * at * at);
      x[k] += wi * (1.0f - at) * lambda;
      x[k + 1] += wj * at * lambda;
      c = KeepNear(KeepNear(c, k), k + 1);
      side[k + 1] = SidesOf(x[k + 1], _reachLow, _reachHigh);
    }
  }
}

void Rope::SweepParticles() {
  if (_near.empty()) return;
  const int count = static_cast<int>(_positions.size());
  glm::vec3* x = _positions.data();
  const glm::vec3* previous = _previous.data();
  const float* w = _inverseMass.data();
  glm::vec3 entry;
  // Independent particles again, collider by collider. An entry point lies on the
  // particle's path, inside the box: no check needed.
  for (const NearCollider& near : _near)
    for (int i = 0; i < count; ++i) {
      if (Apart(glm::min(previous[i], x[i]), glm::max(previous[i], x[i]), near.low, near.high) ||
          w[i] == 0.0f)
        continue;
      if (near.collider->SweepWithinBounds(previous[i], x[i], radius, entry)) x[i] = entry;
    }
  // Segment midpoints too: a plank narrower than the spacing can slip between two particles.
  for (int k = 0; k + 1 < count; ++k) {
    if (w[k] + w[k + 1] == 0.0f) continue;
    for (std::size_t c = 0; c < _near.size(); ++c) {
      const glm::vec3 from = 0.5f * (previous[k] + previous[k + 1]);
      const glm::vec3 to = 0.5f * (x[k] + x[k + 1]);
      const NearCollider& near = _near[c];
      if (Apart(glm::min(from, to), glm::max(from, to), near.low, near.high)) continue;
      if (!near.collider->SweepWithinBounds(from, to, radius, entry)) continue;
      ShiftSegment(k, entry - to);
      c = KeepNear(KeepNear(c, k), k + 1);
    }
  }
}

void Rope::ShiftSegment(int k, const glm::vec3& shift) {
  // Both ends free: move both; one pinned: the free end moves twice as far. Either way the
  // midpoint moves by `shift`.
  const bool freeI = _inverseMass[k] > 0.0f, freeJ = _inverseMass[k + 1] > 0.0f;
  if (freeI && freeJ) {
    _positions[k] += shift;
    _positions[k + 1] += shift;
  } else if (freeI) {
    _positions[k] += 2.0f * shift;
  } else if (freeJ) {
    _positions[k + 1] += 2.0f * shift;
  }
}

}  // namespace Engine
