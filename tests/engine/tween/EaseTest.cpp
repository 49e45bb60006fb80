/*
 * Compares the easing curves with formulas written out separately here, then checks rules that
 * hold for the whole enum. Sample points get a small tolerance, while end points and the power
 * curves must match exactly. Names are converted to text and back, and unknown text must fall back
 * with a logged warning.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/tween/Ease.h"

using namespace Engine;

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float s = kDefaultOvershoot;

// Four parabolic arcs that meet at height 1. The scale 7.5625 is 2.75 squared, so the first arc
// reaches 1 exactly at t = 1 / 2.75. At t = 0.5 the second arc applies: 7.5625 * (0.5 - 0.54545)^2
// + 0.75 = 0.765625.
float BounceOutAt(float t) {
  const float n = 7.5625f, d = 2.75f;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) return n * (t - 1.5f / d) * (t - 1.5f / d) + 0.75f;
  if (t < 2.5f / d) return n * (t - 2.25f / d) * (t - 2.25f / d) + 0.9375f;
  return n * (t - 2.625f / d) * (t - 2.625f / d) + 0.984375f;
}

struct EaseCase {
  Ease ease;
  float t;
  float expected;
};

}  // namespace

TEST(Ease, MatchesItsFormulaAtSamplePoints) {
  // This phase makes the curve start at zero: at t = 0 the sine is -1/s, so s * (-1/s) + 1 = 0.
  // The arcsine is defined only while s is at least 1.
  const float q = 0.3f / (2 * kPi) * std::asin(1 / s);  // elastic phase for amplitude s
  // The in-out power curves are sampled at quarter points, where they are half-size copies of the
  // plain curve at 0.5: InOutQuad gives 0.25 / 2 = 0.125 at 0.25 and 1 - 0.125 = 0.875 at 0.75.
  const EaseCase cases[] = {
      {Ease::Linear, 0.5f, 0.5f},
      {Ease::InSine, 0.5f, 1 - std::cos(kPi / 4)},
      {Ease::OutSine, 0.5f, std::sin(kPi / 4)},
      {Ease::InOutSine, 0.25f, (1 - std::cos(kPi * 0.25f)) / 2},
      {Ease::InQuad, 0.5f, 0.25f},
      {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InOutQuad, 0.25f, 0.125f},
      {Ease::InOutQuad, 0.75f, 0.875f},
      {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},
      {Ease::InOutCubic, 0.25f, 4 * 0.25f * 0.25f * 0.25f},
      {Ease::InQuart, 0.5f, 0.0625f},
      {Ease::OutQuint, 0.5f, 1 - 1.0f / 32},
      {Ease::InOutQuint, 0.75f, 1 - std::pow(0.5f, 5) / 2},
      {Ease::InExpo, 0.5f, std::pow(2.0f, -5.0f)},
      {Ease::OutExpo, 0.5f, 1 - std::pow(2.0f, -5.0f)},
      {Ease::InOutExpo, 0.25f, std::pow(2.0f, -5.0f) / 2},
      {Ease::InCirc, 0.5f, 1 - std::sqrt(0.75f)},
      {Ease::OutCirc, 0.5f, std::sqrt(0.75f)},
      {Ease::InBack, 0.5f, (s + 1) * 0.125f - s * 0.25f},
      {Ease::OutBack, 0.5f, 1 + (s + 1) * -0.125f + s * 0.25f},
      {Ease::InOutBack, 0.25f, 0.25f * ((s * 1.525f + 1) * 0.5f - s * 1.525f) / 2},
      {Ease::OutElastic, 0.5f, s * std::pow(2.0f, -5.0f) * std::sin(2 * kPi * (0.5f - q) / 0.3f) + 1},
      {Ease::InElastic, 0.5f, -s * std::pow(2.0f, -5.0f) * std::sin(2 * kPi * (0.5f - 1 - q) / 0.3f)},
      {Ease::OutBounce, 0.5f, BounceOutAt(0.5f)},
      {Ease::OutBounce, 0.95f, BounceOutAt(0.95f)},
      {Ease::InBounce, 0.3f, 1 - BounceOutAt(0.7f)},
      {Ease::InOutBounce, 0.25f, (1 - BounceOutAt(0.5f)) / 2},
  };
  for (const EaseCase& c : cases)
    EXPECT_NEAR(EvaluateEase(c.ease, c.t), c.expected, 1e-5f) << EaseName(c.ease) << " at " << c.t;
}

TEST(Ease, EveryCurveStartsAtZeroEndsAtOneAndClampsItsInput) {
  for (int i = 0; i < static_cast<int>(Ease::Count); ++i) {
    const Ease ease = static_cast<Ease>(i);
    // Exact comparison matters here: the InExpo formula alone would leave 2^-10 at t = 0, and a
    // finished tween must land on its target.
    EXPECT_EQ(EvaluateEase(ease, 0.0f), 0.0f) << EaseName(ease);
    EXPECT_EQ(EvaluateEase(ease, 1.0f), 1.0f) << EaseName(ease);
    EXPECT_EQ(EvaluateEase(ease, -2.0f), 0.0f) << EaseName(ease);
    EXPECT_EQ(EvaluateEase(ease, 3.0f), 1.0f) << EaseName(ease);
    // Continuity: no jumps between neighbouring samples (elastic wobbles, but smoothly).
    for (int k = 1; k <= 200; ++k) {
      const float a = EvaluateEase(ease, (k - 1) / 200.0f), b = EvaluateEase(ease, k / 200.0f);
      ASSERT_LT(std::abs(b - a), 0.2f) << EaseName(ease) << " at " << k / 200.0f;
    }
  }
}

// An amplitude of 0.5 would ask for the arcsine of 2, which does not exist, so it has to act as 1.
// At t = 0.2 that gives 0.25 * 0.5 + 1 = 1.125.
TEST(Ease, ElasticAmplitudeBelowOneIsTextbookElastic) {
  // With amplitude 1 the phase is period / 4: out(t) = 2^(-10t) sin(2π(t - 0.075)/0.3) + 1.
  const float t = 0.2f;
  EXPECT_NEAR(EvaluateEase(Ease::OutElastic, t, 0.5f),
              std::pow(2.0f, -10 * t) * std::sin(2 * kPi * (t - 0.075f) / 0.3f) + 1, 1e-5f);
}

TEST(Ease, NamesRoundTripAndUnknownNamesFallBackToOutQuad) {
  for (int i = 0; i < static_cast<int>(Ease::Count); ++i) {
    const Ease ease = static_cast<Ease>(i);
    ASSERT_FALSE(EaseName(ease).empty());
    EXPECT_EQ(TryParseEase(EaseName(ease)), ease);
    EXPECT_EQ(ParseEase(EaseName(ease)), ease);
  }
  EXPECT_EQ(ParseEase("InOutSine"), Ease::InOutSine);
  // Matching is case-sensitive. TryParseEase reports a miss as an empty optional, while ParseEase
  // substitutes a curve and warns.
  EXPECT_FALSE(TryParseEase("inoutsine").has_value());
  LogCapture log;
  EXPECT_EQ(ParseEase("Wobbly"), Ease::OutQuad);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Wobbly"));
}

// The power curves are plain products, bit for bit: a library pow differs from them in the
// last bit now and then, and an optimizing build swaps one for the other, so recorded runs
// would replay differently in a debug and a release build.
TEST(Ease, PowerCurvesAreExactProducts) {
  using Engine::Ease;
  for (int i = 1; i < 4096; ++i) {
    // The small offset moves most samples off the 1/4096 grid. On the grid, t * t fits a float
    // without rounding, so the comparison would reveal nothing about how the square was computed.
    const float t = static_cast<float>(i) / 4096.0f + 1e-5f * static_cast<float>(i % 7);
    if (t >= 1.0f) continue;
    const float u = 1.0f - t;
    ASSERT_EQ(Engine::EvaluateEase(Ease::InQuad, t), t * t) << t;
    ASSERT_EQ(Engine::EvaluateEase(Ease::OutQuad, t), 1.0f - u * u) << t;
    ASSERT_EQ(Engine::EvaluateEase(Ease::InCubic, t), t * t * t) << t;
    // Float multiplication is not associative, so grouping counts: this is ((u * u) * u) * u, and
    // (u * u) * (u * u) may differ in the last bit.
    ASSERT_EQ(Engine::EvaluateEase(Ease::OutQuart, t), 1.0f - u * u * u * u) << t;
  }
}
