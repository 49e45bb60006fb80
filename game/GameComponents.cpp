#include "game/GameComponents.h"

#include "engine/animation/BehaviourRegistry.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/RecordLoader.h"
#include "game/character/CharacterFsmRegistration.h"
#include "game/character/ControllerRegistration.h"
#include "game/character/InputAndMoveRegistration.h"
#include "game/character/MovementRegistration.h"
#include "game/character/OutcomeStatesRegistration.h"
#include "game/flow/CoroutineRunner.h"
#include "game/flow/GameStatesManager.h"
#include "game/flow/StartAction.h"
#include "game/foundation/PoolManager.h"
#include "game/foundation/PoolObject.h"
#include "game/level/BuildingInfo.h"
#include "game/level/BuildingRegistration.h"
#include "game/level/ObstaclesRegistration.h"
#include "game/level/FloorAdditionInfo.h"
#include "game/level/LevelsManager.h"
#include "game/level/LevelsSet.h"
#include "game/obstacles/HelicopterRegistration.h"
#include "game/obstacles/LootAndRoofRegistration.h"
#include "game/obstacles/PoliceRegistration.h"
#include "game/presentation/AudioController.h"
#include "game/presentation/CameraAndSettingsRegistration.h"
#include "game/presentation/LootEffect.h"
#include "game/presentation/PoolEffect.h"
#include "game/ragdoll/RagdollRegistration.h"
#include "game/run/DialogueAndCarRegistration.h"
#include "game/run/RopeRegistration.h"

namespace Game {

void RegisterGameComponents(Engine::Assets::ComponentRegistry& components) {
  // flow
  components.Register<Managers::GameStatesManager>("GameStatesManager");
  components.Register<Others::CoroutineRunner>("CoroutineRunner");
  // foundation
  components.Register<Pool::PoolManager>("PoolManager");
  components.Register<Pool::PoolObject>("PoolObject");
  // presentation
  components.Register<Controllers::AudioController>("AudioController");
  components.Register<Pool::PoolEffect>("PoolEffect");
  components.Register<Pool::LootEffect>("LootEffect");
  RegisterCameraAndSettingsComponents(components);
  // level
  RegisterBuildingComponents(components);
  RegisterObstaclesComponents(components);
  // character
  RegisterCharacterFsmComponents(components);
  Gameplay::Character::RegisterMovementComponents(components);
  Packages::Ragdoll::Scripts::RegisterRagdollComponents(components);
  Gameplay::Character::RegisterControllerComponents(components);
  Gameplay::Character::RegisterInputAndMoveComponents(components);
  // obstacles
  RegisterLootAndRoofComponents(components);
  RegisterHelicopterComponents(components);
  RegisterPoliceComponents(components);
  // run
  RegisterDialogueAndCarComponents(components);
  Controllers::RegisterRopeControllerComponents(components);
}

void RegisterGameBehaviours(Engine::BehaviourRegistry& behaviours) {
  // flow
  behaviours.Register<Gameplay::Animations::StartAction>("StartAction");
  // character
  Gameplay::Character::RegisterInputAndMoveBehaviours(behaviours);
  Gameplay::Character::RegisterOutcomeStateBehaviours(behaviours);
}

void RegisterGameAssetLoaders(Engine::Assets::AssetDatabase& database) {
  database.RegisterLoader<Level::FloorAdditionInfo>(&Level::FloorAdditionInfo::FromJson);
  database.RegisterLoader<Level::Building::BuildingInfo>(&Level::Building::BuildingInfo::FromJson);
  database.RegisterLoader<Level::LevelsSet>(&Level::LevelsSet::FromJson);
  database.RegisterLoader<Level::LevelsManager::Settings>(&Level::LevelsManager::Settings::FromJson);
  Engine::Assets::RegisterRecordLoader<Controllers::AudioController::Settings>(database);
  Gameplay::Character::RegisterMovementAssetLoaders(database);
  RegisterHelicopterAssetLoaders(database);
  RegisterCameraAndSettingsAssetLoaders(database);
  RegisterBuildingAssetLoaders(database);
  RegisterObstaclesAssetLoaders(database);
}

}  // namespace Game
