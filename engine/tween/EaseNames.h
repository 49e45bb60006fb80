#pragma once
// Makes Ease readable as an authored field ("ease": "InOutSine") through the assets
// FieldReader. Header-only: including it needs no link to engine_assets.
#include "engine/assets/EnumNames.h"
#include "engine/tween/Ease.h"

template <>
struct Engine::Assets::EnumNames<Engine::Ease> {
  static constexpr EnumName<Ease> kTable[] = {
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
  static_assert(std::size(kTable) == static_cast<std::size_t>(Ease::Count),
                "every ease has an authored name");
};
