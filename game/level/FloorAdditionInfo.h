#pragma once
// One floor's layout: what stands at its left, middle and right window (windows 0, 1, 2).
// An asset of its own so that many levels can share one layout; level records may also
// write the three slots inline (see docs/levels.md).
#include <memory>

#include <nlohmann/json_fwd.hpp>

#include "game/level/AdditionType.h"

namespace Engine::Assets {
class FieldReader;
class LoadContext;
}  // namespace Engine::Assets

namespace Level {

struct FloorAdditionInfo {
  AdditionType left = AdditionType::None;
  AdditionType mid = AdditionType::None;
  AdditionType right = AdditionType::None;

  // By window index 0..2.
  AdditionType Slot(int window) const { return window == 0 ? left : window == 1 ? mid : right; }
  bool Has(AdditionType type) const { return left == type || mid == type || right == type; }

  // Reads whichever of "left", "mid", "right" are present; returns how many were.
  int ReadSlots(Engine::Assets::FieldReader& fields);
  // The asset loader: { "left": ..., "mid": ..., "right": ... }, at least one slot.
  static std::shared_ptr<FloorAdditionInfo> FromJson(const nlohmann::json& json,
                                                     Engine::Assets::LoadContext& context);
};

}  // namespace Level
