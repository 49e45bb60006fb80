/*
 * Ties the component names used in building templates to the C++ classes behind them, and gives
 * the asset database a loader for the colour settings. It keeps no state of its own.
 */
#include "game/level/BuildingRegistration.h"

#include "engine/assets/RecordLoader.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/FieldReader.h"
#include "game/level/building/Basement.h"
#include "game/level/building/ColorsController.h"
#include "game/level/building/Floor.h"
#include "game/level/building/Roof.h"
#include "game/level/building/Window.h"

namespace Game {

void RegisterBuildingComponents(Engine::Assets::ComponentRegistry& components) {
  // LevelRegistration.cpp registers the same four names, so a rename must be made there too.
  components.Register<Level::Building::Window>("Window");
  components.Register<Level::Building::Floor>("Floor");
  components.Register<Level::Building::Basement>("Basement");
  components.Register<Level::Building::Roof>("Roof");
}

void RegisterBuildingAssetLoaders(Engine::Assets::AssetDatabase& database) {
  Engine::Assets::RegisterRecordLoader<Controllers::ColorsController::Settings>(database);
}

}  // namespace Game
