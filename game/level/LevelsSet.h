#pragma once
// An ordered list of levels, played one after the other. An asset of its own
// ("levels/first"); LevelsManager::Settings lists the sets in play order.
#include <memory>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "game/level/LevelInfo.h"

namespace Engine::Assets {
class LoadContext;
}

namespace Level {

struct LevelsSet {
  std::vector<LevelInfo> levels;  // never empty once loaded

  // The asset loader: { "building": default style (optional), "levels": [ ... ] }.
  static std::shared_ptr<LevelsSet> FromJson(const nlohmann::json& json,
                                             Engine::Assets::LoadContext& context);
};

}  // namespace Level
