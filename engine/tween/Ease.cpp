/*
 * Turns normalized time into eased progress with one formula per curve, and translates between
 * curves and their authored names. EvaluateEase settles both endpoints before its switch, so the
 * formulas only have to be right strictly between 0 and 1. The power, bounce and elastic helpers
 * hold the shapes that the In, Out and InOut variants reuse, mirrored or squeezed into half the
 * time. Nothing here keeps state, so equal arguments follow the same path each time.
 */
#include "engine/tween/Ease.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"

namespace Engine {

namespace {

constexpr float kPi = 3.14159265358979f;

// Whole powers by multiplication, never std::pow: an optimizing build turns pow(t, 2) into
// t * t while an unoptimized one calls the library, and the two differ in the last bit, so a
// recorded run would replay differently in a debug and a release build.
float Power(float t, int p) {
  float result = 1.0f;
  for (int i = 0; i < p; ++i) result *= t;
  return result;
}
float PowerIn(float t, int p) { return Power(t, p); }
// The In curve seen from the end, with time and progress both reversed: t = 0.25 with p = 2 gives
// 1 - 0.75 * 0.75 = 0.4375.
float PowerOut(float t, int p) { return 1.0f - Power(1.0f - t, p); }
float PowerInOut(float t, int p) {
  // The factor 2^(p-1) makes the halves meet at 0.5. For p = 3 the first is 4 * t^3, which nears 4
  // * 0.125 = 0.5 at the midpoint, and the second starts at 1 - 1 / 2 = 0.5.
  return t < 0.5f ? Power(2.0f, p - 1) * Power(t, p) : 1.0f - Power(2.0f - 2.0f * t, p) / 2.0f;
}

// Four parabolas of equal steepness, each shifted to its own centre and raised so that neighbours
// meet at 1. At t = 1 / 2.75 the first reaches 1; the second, centred on 1.5 / 2.75, gives 0.25 +
// 0.75 = 1 there.
float BounceOut(float t) {
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1.0f / d) return n * t * t;
  if (t < 2.0f / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

// Amplitude a >= 1 and the phase q that makes the curve start at 0.
struct ElasticShape {
  float amplitude, period, phase;
};
// The phase solves amplitude * sin(2 * pi * phase / period) = 1, which cancels the constant 1 in
// OutElastic at t = 0. asin accepts nothing above 1, so an overshoot below 1 is raised to 1, where
// the phase is a quarter period. Overshoot 2 with period 0.3 gives asin(0.5) = pi / 6 and a phase
// of 0.025.
ElasticShape Elastic(float overshoot, float period) {
  ElasticShape shape;
  shape.period = period;
  if (overshoot < 1.0f) {
    shape.amplitude = 1.0f;
    shape.phase = period / 4.0f;
  } else {
    shape.amplitude = overshoot;
    shape.phase = period / (2.0f * kPi) * std::asin(1.0f / overshoot);
  }
  return shape;
}

}  // namespace

// A NaN time fails the first comparison and gives 0, so it never reaches the formulas.
float EvaluateEase(Ease ease, float t, float overshoot, float period) {
  // Exact endpoints for every curve: a tween's last value is its end value, bit for bit.
  if (!(t > 0.0f)) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  const float s = overshoot;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InSine:
      return 1.0f - std::cos(t * kPi / 2.0f);
    case Ease::OutSine:
      return std::sin(t * kPi / 2.0f);
    case Ease::InOutSine:
      return (1.0f - std::cos(kPi * t)) / 2.0f;
    case Ease::InQuad:
      return PowerIn(t, 2);
    case Ease::OutQuad:
      return PowerOut(t, 2);
    case Ease::InOutQuad:
      return PowerInOut(t, 2);
    case Ease::InCubic:
      return PowerIn(t, 3);
    case Ease::OutCubic:
      return PowerOut(t, 3);
    case Ease::InOutCubic:
      return PowerInOut(t, 3);
    case Ease::InQuart:
      return PowerIn(t, 4);
    case Ease::OutQuart:
      return PowerOut(t, 4);
    case Ease::InOutQuart:
      return PowerInOut(t, 4);
    case Ease::InQuint:
      return PowerIn(t, 5);
    case Ease::OutQuint:
      return PowerOut(t, 5);
    case Ease::InOutQuint:
      return PowerInOut(t, 5);
    case Ease::InExpo:
      // Close to t = 0 the power is about 2^-10, or 0.001, not 0, so the exact start value cannot
      // come from the formula.
      return t == 0.0f ? 0.0f : std::pow(2.0f, 10.0f * t - 10.0f);
    case Ease::OutExpo:
      return t == 1.0f ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * t);
    case Ease::InOutExpo:
      if (t == 0.0f || t == 1.0f) return t;
      return t < 0.5f ? std::pow(2.0f, 20.0f * t - 10.0f) / 2.0f
                      : (2.0f - std::pow(2.0f, 10.0f - 20.0f * t)) / 2.0f;
    case Ease::InCirc:
      return 1.0f - std::sqrt(1.0f - t * t);
    case Ease::OutCirc:
      return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f));
    case Ease::InOutCirc:
      return t < 0.5f ? (1.0f - std::sqrt(1.0f - 4.0f * t * t)) / 2.0f
                      : (1.0f + std::sqrt(1.0f - (2.0f * t - 2.0f) * (2.0f * t - 2.0f))) / 2.0f;
    case Ease::InBack:
      // Negative while t < s / (s + 1), about 0.63 for the default overshoot, and 1 at t = 1
      // whatever s is.
      return (s + 1.0f) * t * t * t - s * t * t;
    case Ease::OutBack: {
      const float u = t - 1.0f;
      return 1.0f + (s + 1.0f) * u * u * u + s * u * u;
    }
    case Ease::InOutBack: {
      const float s2 = s * 1.525f;
      // Both halves reach 0.5 at the midpoint for any s2: here the bracket becomes (s2 + 1) - s2 =
      // 1, and below u = -1 gives (-1 + 2) / 2.
      if (t < 0.5f) return (2.0f * t) * (2.0f * t) * ((s2 + 1.0f) * 2.0f * t - s2) / 2.0f;
      const float u = 2.0f * t - 2.0f;
      return (u * u * ((s2 + 1.0f) * u + s2) + 2.0f) / 2.0f;
    }
    case Ease::InElastic: {
      if (t == 0.0f || t == 1.0f) return t;
      // A zero or negative period takes the default, which also keeps the division by e.period
      // away from zero.
      const ElasticShape e = Elastic(s, period > 0.0f ? period : kDefaultElasticPeriod);
      return -e.amplitude * std::pow(2.0f, 10.0f * (t - 1.0f)) *
             std::sin(2.0f * kPi * (t - 1.0f - e.phase) / e.period);
    }
    case Ease::OutElastic: {
      if (t == 0.0f || t == 1.0f) return t;
      const ElasticShape e = Elastic(s, period > 0.0f ? period : kDefaultElasticPeriod);
      return e.amplitude * std::pow(2.0f, -10.0f * t) * std::sin(2.0f * kPi * (t - e.phase) / e.period) +
             1.0f;
    }
    case Ease::InOutElastic: {
      if (t == 0.0f || t == 1.0f) return t;
      const ElasticShape e = Elastic(s, period > 0.0f ? period : kDefaultElasticPeriod * 1.5f);
      const float u = 2.0f * t - 1.0f;  // -1..1 around the midpoint
      const float wave = std::sin(2.0f * kPi * (u - e.phase) / e.period);
      // At u = 0 the wave equals -1 / amplitude, so both branches give 0.5 and the curve has no
      // jump.
      if (u < 0.0f) return -0.5f * e.amplitude * std::pow(2.0f, 10.0f * u) * wave;
      return 0.5f * e.amplitude * std::pow(2.0f, -10.0f * u) * wave + 1.0f;
    }
    case Ease::InBounce:
      return 1.0f - BounceOut(1.0f - t);
    case Ease::OutBounce:
      return BounceOut(t);
    case Ease::InOutBounce:
      // Each half runs a whole bounce at double speed: t = 0.25 gives (1 - BounceOut(0.5)) / 2 =
      // (1 - 0.765625) / 2, about 0.117.
      return t < 0.5f ? (1.0f - BounceOut(1.0f - 2.0f * t)) / 2.0f
                      : (1.0f + BounceOut(2.0f * t - 1.0f)) / 2.0f;
    case Ease::Count:
      break;
  }
  // Count, or a number outside the enum, behaves as Linear.
  return t;
}

std::string_view EaseName(Ease ease) {
  for (const EaseNameEntry& entry : kEaseNames)
    if (entry.value == ease) return entry.name;
  return {};
}

std::optional<Ease> TryParseEase(std::string_view name) {
  for (const EaseNameEntry& entry : kEaseNames)
    if (entry.name == name) return entry.value;
  return std::nullopt;
}

Ease ParseEase(std::string_view name) {
  if (auto ease = TryParseEase(name)) return *ease;
  Log::Warning("Unknown ease \"" + std::string(name) + "\"; using OutQuad");
  return Ease::OutQuad;
}

}  // namespace Engine
