/*
 * Loads a level set: the optional default building first, then the level records, each given that
 * default. The array is checked before any level is read, and LevelInfo::Read handles the single
 * record.
 */
#include "game/level/LevelsSet.h"

#include "engine/assets/FieldReader.h"

namespace Level {

std::shared_ptr<LevelsSet> LevelsSet::FromJson(const nlohmann::json& json,
                                               Engine::Assets::LoadContext& context) {
  const Engine::Assets::JsonPath root;
  Engine::Assets::FieldReader fields(json, context, root);
  auto set = std::make_shared<LevelsSet>();
  std::shared_ptr<const Building::BuildingInfo> defaultBuilding;
  fields.Read("building", defaultBuilding);
  const nlohmann::json* levels = fields.Take("levels");
  const Engine::Assets::JsonPath levelsPath(root, "levels");
  // The checks after this one dereference levels, so they count on Fail not returning.
  if (!levels) fields.Fail(root, "missing required field \"levels\"");
  if (!levels->is_array()) fields.Fail(levelsPath, "expected an array of level records");
  if (levels->empty()) fields.Fail(levelsPath, "a level set holds at least one level");
  fields.CheckUnknownKeys();
  set->levels.resize(levels->size());
  for (std::size_t i = 0; i < levels->size(); ++i) {
    const Engine::Assets::JsonPath levelPath(levelsPath, i);
    Engine::Assets::FieldReader level((*levels)[i], context, levelPath);
    set->levels[i].Read(level, defaultBuilding);
    // Done here because LevelInfo::Read does not look for leftover keys itself.
    level.CheckUnknownKeys();
  }
  return set;
}

}  // namespace Level
