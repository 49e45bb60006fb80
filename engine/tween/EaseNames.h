#pragma once
// Makes Ease readable as an authored field ("ease": "InOutSine") through the assets
// FieldReader. Header-only: including it needs no link to engine_assets.
#include "engine/assets/EnumNames.h"
#include "engine/tween/Ease.h"

template <>
struct Engine::Assets::EnumNames<Engine::Ease> {
  static constexpr const auto& kTable = kEaseNames;
};
