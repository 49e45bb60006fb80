/*
 * Samples animation curves and adds curves and events to clips built in code. Evaluate finds its
 * segment by binary search, so keys must be sorted by time; AddCurve sorts them and AddEvent
 * inserts in order. The component mask is not applied here: Evaluate returns all three components.
 */
#include "engine/animation/AnimationClip.h"

#include <algorithm>

#include "engine/core/Hash.h"

namespace Engine {

namespace {

// Tangent (value per second) at key i: the slope across its neighbours, flat at the ends.
glm::vec3 Tangent(const std::vector<Keyframe>& keys, std::size_t i) {
  // With only two keys both tangents are zero, so a smooth curve eases in and out.
  if (i == 0 || i + 1 >= keys.size()) return glm::vec3(0.0f);
  const float span = keys[i + 1].time - keys[i - 1].time;
  // Neighbours at the same time would divide by zero.
  return span > 0.0f ? (keys[i + 1].value - keys[i - 1].value) / span : glm::vec3(0.0f);
}

}  // namespace

glm::vec3 AnimationCurve::Evaluate(float time) const {
  if (keys.empty()) return glm::vec3(0.0f);
  if (time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  // First key after `time`; keys[next - 1].time <= time < keys[next].time.
  const auto after = std::upper_bound(keys.begin(), keys.end(), time,
                                      [](float t, const Keyframe& key) { return t < key.time; });
  // The early returns above keep `next` between 1 and the last index.
  const std::size_t next = static_cast<std::size_t>(after - keys.begin());
  const Keyframe& a = keys[next - 1];
  const Keyframe& b = keys[next];
  const float span = b.time - a.time;
  if (interpolation == CurveInterpolation::Step || span <= 0.0f) return a.value;
  // Keys at 1 s and 3 s sampled at 1.5 s give u = 0.25.
  const float u = (time - a.time) / span;
  if (interpolation == CurveInterpolation::Linear) return a.value + (b.value - a.value) * u;
  const float u2 = u * u, u3 = u2 * u;
  // Cubic Hermite weights. Tangents are per second, so they are scaled by `span` to fit u.
  const float h00 = 2 * u3 - 3 * u2 + 1, h10 = u3 - 2 * u2 + u, h01 = -2 * u3 + 3 * u2, h11 = u3 - u2;
  return h00 * a.value + h10 * span * Tangent(keys, next - 1) + h01 * b.value +
         h11 * span * Tangent(keys, next);
}

AnimationEvent& AnimationClip::AddEvent(float normalizedTime, std::string function) {
  AnimationEvent event;
  event.time = normalizedTime;
  // Hashed before the string is moved away.
  event.functionHash = StringToHash(function);
  event.function = std::move(function);
  const auto at = std::upper_bound(events.begin(), events.end(), normalizedTime,
                                   [](float t, const AnimationEvent& e) { return t < e.time; });
  // Lands after events of equal time. The reference lasts until `events` next changes.
  return *events.insert(at, std::move(event));
}

AnimationCurve& AnimationClip::AddCurve(std::string path, CurveProperty property, std::vector<Keyframe> keys,
                                        std::uint8_t components) {
  std::stable_sort(keys.begin(), keys.end(),
                   [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
  AnimationCurve& curve = curves.emplace_back();
  curve.path = std::move(path);
  curve.property = property;
  curve.keys = std::move(keys);
  curve.components = components;
  return curve;
}

}  // namespace Engine
