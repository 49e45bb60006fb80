#pragma once
// A building style: the roof, floor and basement templates one level's building is stacked
// from. An asset of its own ("levels/buildings/brick"), shared by many levels.
#include <memory>

#include <nlohmann/json_fwd.hpp>

namespace Engine::Assets {
class LoadContext;
class Prefab;
}  // namespace Engine::Assets

namespace Level::Building {

struct BuildingInfo {
  std::shared_ptr<const Engine::Assets::Prefab> roof;
  std::shared_ptr<const Engine::Assets::Prefab> floor;
  std::shared_ptr<const Engine::Assets::Prefab> basement;

  // The asset loader: { "roof": "prefabs/...", "floor": "prefabs/...", "basement": "prefabs/..." },
  // all three required.
  static std::shared_ptr<BuildingInfo> FromJson(const nlohmann::json& json,
                                                Engine::Assets::LoadContext& context);
};

}  // namespace Level::Building
