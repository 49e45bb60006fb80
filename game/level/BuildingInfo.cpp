/*
 * Loads a building style from JSON by resolving its three required templates into a new shared
 * record.
 */
#include "game/level/BuildingInfo.h"

#include "engine/assets/FieldReader.h"
#include "engine/assets/Prefab.h"

namespace Level::Building {

std::shared_ptr<BuildingInfo> BuildingInfo::FromJson(const nlohmann::json& json,
                                                     Engine::Assets::LoadContext& context) {
  const Engine::Assets::JsonPath root;
  Engine::Assets::FieldReader fields(json, context, root);
  auto info = std::make_shared<BuildingInfo>();
  fields.Require("roof", info->roof);
  fields.Require("floor", info->floor);
  fields.Require("basement", info->basement);
  // Comes last, once every expected key has been asked for, so that a misspelt key is not passed
  // over.
  fields.CheckUnknownKeys();
  return info;
}

}  // namespace Level::Building
