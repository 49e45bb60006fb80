#pragma once
// Easing curves: map normalized time t in [0, 1] to normalized progress. Every curve starts
// at exactly 0 and ends at exactly 1; Back and Elastic overshoot in between.
#include <cstdint>
#include <optional>
#include <string_view>

namespace Engine {

enum class Ease : std::uint8_t {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  InBounce,
  OutBounce,
  InOutBounce,
  Count
};

// Back's overshoot and Elastic's amplitude when none is given.
inline constexpr float kDefaultOvershoot = 1.70158f;
// Elastic's period as a fraction of the duration (InOutElastic uses 1.5 times it).
inline constexpr float kDefaultElasticPeriod = 0.3f;

// Progress at normalized time t (clamped to [0, 1]). `overshoot` is Back's overshoot and
// Elastic's amplitude (below 1 counts as 1); `period` is Elastic's period, 0 = default.
float EvaluateEase(Ease ease, float t, float overshoot = kDefaultOvershoot, float period = 0.0f);

// The authored name of an ease: "Linear", "InOutSine", "OutBack", ...
std::string_view EaseName(Ease ease);
// The ease named `name` (exact, case-sensitive), or nothing.
std::optional<Ease> TryParseEase(std::string_view name);
// The ease named `name`; an unknown name logs a warning naming it and gives OutQuad, the
// default ease. Authored data should be read with TryParseEase and report its own error.
Ease ParseEase(std::string_view name);

}  // namespace Engine
