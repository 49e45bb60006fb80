/*
 * Connects the obstacle classes to authored data through two independent functions: one fills the
 * component registry the caller passes in, the other gives the asset database its loader for
 * searchlight sweeps. Neither keeps any state.
 */
#include "game/obstacles/ObstaclesRegistration.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/FieldReader.h"
#include "game/obstacles/helicopter/Helicopter.h"
#include "game/obstacles/helicopter/HelicopterSpotLightAnimation.h"
#include "game/obstacles/loot/Bonus.h"
#include "game/obstacles/police/Police.h"
#include "game/obstacles/roof/RoofPolice.h"

namespace Game {

void RegisterObstaclesComponents(Engine::Assets::ComponentRegistry& components) {
  components.Register<Gameplay::Obstacles::Police>("Police");
  components.Register<Gameplay::Obstacles::Helicopter>("Helicopter");
  components.Register<Gameplay::Obstacles::RoofPolice>("RoofPolice");
  components.Register<Gameplay::Obstacles::Bonus>("Bonus");
}

void RegisterObstaclesAssetLoaders(Engine::Assets::AssetDatabase& database) {
  // The template argument sets which asset type FromJson serves; the components above read their
  // own fields instead.
  database.RegisterLoader<Gameplay::Obstacles::HelicopterSpotLightAnimation>(
      &Gameplay::Obstacles::HelicopterSpotLightAnimation::FromJson);
}

}  // namespace Game
