#include "game/GameComponents.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/FieldReader.h"
#include "game/flow/CoroutineRunner.h"
#include "game/flow/GameStatesManager.h"
#include "game/level/BuildingInfo.h"
#include "game/level/FloorAdditionInfo.h"
#include "game/level/LevelsManager.h"
#include "game/level/LevelsSet.h"
#include "game/presentation/AudioController.h"

namespace Game {

void RegisterGameComponents(Engine::Assets::ComponentRegistry& components) {
  // flow
  components.Register<Managers::GameStatesManager>("GameStatesManager");
  components.Register<Others::CoroutineRunner>("CoroutineRunner");
  // presentation
  components.Register<Controllers::AudioController>("AudioController");
}

void RegisterGameAssetLoaders(Engine::Assets::AssetDatabase& database) {
  database.RegisterLoader<Level::FloorAdditionInfo>(&Level::FloorAdditionInfo::FromJson);
  database.RegisterLoader<Level::Building::BuildingInfo>(&Level::Building::BuildingInfo::FromJson);
  database.RegisterLoader<Level::LevelsSet>(&Level::LevelsSet::FromJson);
  database.RegisterLoader<Level::LevelsManager::Settings>(&Level::LevelsManager::Settings::FromJson);
}

}  // namespace Game
