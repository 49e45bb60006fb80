/*
 * Registers the obstacle placement's component and its settings loader; both are also registered
 * in LevelRegistration.cpp, so a changed name or type has to be changed in both places.
 */
#include "game/level/ObstaclesRegistration.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/FieldReader.h"
#include "engine/assets/RecordLoader.h"
#include "game/level/obstacles/Addition.h"
#include "game/level/obstacles/ObstaclesController.h"

namespace Game {

void RegisterObstaclesComponents(Engine::Assets::ComponentRegistry& components) {
  components.Register<Level::Addition>("Addition");
}

void RegisterObstaclesAssetLoaders(Engine::Assets::AssetDatabase& database) {
  Engine::Assets::RegisterRecordLoader<Level::ObstaclesController::Settings>(database);
}

}  // namespace Game
