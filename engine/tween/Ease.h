#pragma once
// Easing curves: map normalized time t in [0, 1] to normalized progress. Every curve starts
// at exactly 0 and ends at exactly 1; Back and Elastic overshoot in between.
#include <cstdint>
#include <iterator>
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

// Every ease by its authored name, one table for parsing, printing and authored data.
struct EaseNameEntry {
  std::string_view name;
  Ease value;
};
inline constexpr EaseNameEntry kEaseNames[] = {
    {"Linear", Ease::Linear},           {"InSine", Ease::InSine},
    {"OutSine", Ease::OutSine},         {"InOutSine", Ease::InOutSine},
    {"InQuad", Ease::InQuad},           {"OutQuad", Ease::OutQuad},
    {"InOutQuad", Ease::InOutQuad},     {"InCubic", Ease::InCubic},
    {"OutCubic", Ease::OutCubic},       {"InOutCubic", Ease::InOutCubic},
    {"InQuart", Ease::InQuart},         {"OutQuart", Ease::OutQuart},
    {"InOutQuart", Ease::InOutQuart},   {"InQuint", Ease::InQuint},
    {"OutQuint", Ease::OutQuint},       {"InOutQuint", Ease::InOutQuint},
    {"InExpo", Ease::InExpo},           {"OutExpo", Ease::OutExpo},
    {"InOutExpo", Ease::InOutExpo},     {"InCirc", Ease::InCirc},
    {"OutCirc", Ease::OutCirc},         {"InOutCirc", Ease::InOutCirc},
    {"InBack", Ease::InBack},           {"OutBack", Ease::OutBack},
    {"InOutBack", Ease::InOutBack},     {"InElastic", Ease::InElastic},
    {"OutElastic", Ease::OutElastic},   {"InOutElastic", Ease::InOutElastic},
    {"InBounce", Ease::InBounce},       {"OutBounce", Ease::OutBounce},
    {"InOutBounce", Ease::InOutBounce},
};
static_assert(std::size(kEaseNames) == static_cast<std::size_t>(Ease::Count), "every ease has a name");

// The authored name of an ease: "Linear", "InOutSine", "OutBack", ...
std::string_view EaseName(Ease ease);
// The ease named `name` (exact, case-sensitive), or nothing.
std::optional<Ease> TryParseEase(std::string_view name);
// The ease named `name`; an unknown name logs a warning naming it and gives OutQuad, the
// default ease. Authored data should be read with TryParseEase and report its own error.
Ease ParseEase(std::string_view name);

}  // namespace Engine
