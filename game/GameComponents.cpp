/*
 * Fans three registration calls out to the game folders, one each for components, state behaviours
 * and asset loaders. Nothing is kept here: the caller owns the registries, and each folder
 * function adds its entries to the one passed in.
 */
#include "game/GameComponents.h"

#include "game/character/CharacterRegistration.h"
#include "game/flow/FlowRegistration.h"
#include "game/foundation/FoundationRegistration.h"
#include "game/level/LevelRegistration.h"
#include "game/obstacles/ObstaclesRegistration.h"
#include "game/presentation/PresentationRegistration.h"
#include "game/ragdoll/RagdollRegistration.h"
#include "game/run/RunRegistration.h"

namespace Game {

// One call per game folder; each folder's registration file lists its own names.
void RegisterGameComponents(Engine::Assets::ComponentRegistry& components) {
  RegisterFlowComponents(components);
  RegisterFoundationComponents(components);
  RegisterPresentationComponents(components);
  RegisterLevelComponents(components);
  RegisterCharacterComponents(components);
  RegisterRagdollComponents(components);
  RegisterObstaclesComponents(components);
  RegisterRunComponents(components);
}

// Two folders register behaviours; a further folder with state behaviours needs its own call here.
void RegisterGameBehaviours(Engine::BehaviourRegistry& behaviours) {
  RegisterFlowBehaviours(behaviours);
  RegisterCharacterBehaviours(behaviours);
}

// Flow, foundation and ragdoll take part in the component pass but not in this one.
void RegisterGameAssetLoaders(Engine::Assets::AssetDatabase& database) {
  RegisterLevelAssetLoaders(database);
  RegisterCharacterAssetLoaders(database);
  RegisterObstaclesAssetLoaders(database);
  RegisterPresentationAssetLoaders(database);
  RegisterRunAssetLoaders(database);
}

}  // namespace Game
