/*
 * Registers the level folder's components and asset loaders with the engine, so that names in
 * authored data can be turned into objects. Components and loaders go to separate registries
 * through two independent functions, and neither keeps state here.
 */
#include "game/level/LevelRegistration.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/FieldReader.h"
#include "engine/assets/RecordLoader.h"
#include "game/level/BuildingInfo.h"
#include "game/level/FloorAdditionInfo.h"
#include "game/level/LevelsManager.h"
#include "game/level/LevelsSet.h"
#include "game/level/building/Basement.h"
#include "game/level/building/ColorsController.h"
#include "game/level/building/Floor.h"
#include "game/level/building/Roof.h"
#include "game/level/building/Window.h"
#include "game/level/obstacles/Addition.h"
#include "game/level/obstacles/ObstaclesController.h"

namespace Game {

void RegisterLevelComponents(Engine::Assets::ComponentRegistry& components) {
  // BuildingRegistration.cpp and ObstaclesRegistration.cpp each register a part of these names as
  // well, so keep the three in step.
  components.Register<Level::Building::Window>("Window");
  components.Register<Level::Building::Floor>("Floor");
  components.Register<Level::Building::Basement>("Basement");
  components.Register<Level::Building::Roof>("Roof");
  components.Register<Level::Addition>("Addition");
}

void RegisterLevelAssetLoaders(Engine::Assets::AssetDatabase& database) {
  // These types pass their own FromJson, which can check rules across fields, such as a layout
  // having at least one slot; the two settings below go through the shared record loader.
  database.RegisterLoader<Level::FloorAdditionInfo>(&Level::FloorAdditionInfo::FromJson);
  database.RegisterLoader<Level::Building::BuildingInfo>(&Level::Building::BuildingInfo::FromJson);
  database.RegisterLoader<Level::LevelsSet>(&Level::LevelsSet::FromJson);
  database.RegisterLoader<Level::LevelsManager::Settings>(&Level::LevelsManager::Settings::FromJson);
  Engine::Assets::RegisterRecordLoader<Controllers::ColorsController::Settings>(database);
  Engine::Assets::RegisterRecordLoader<Level::ObstaclesController::Settings>(database);
}

}  // namespace Game
