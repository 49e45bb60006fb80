/*
 * Makes the helicopter known to the asset system: its component under a kind name, and its
 * spotlight animation as an asset type with its own loader.
 */
#include "game/obstacles/HelicopterRegistration.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/FieldReader.h"
#include "game/obstacles/helicopter/Helicopter.h"
#include "game/obstacles/helicopter/HelicopterSpotLightAnimation.h"

namespace Game {

void RegisterHelicopterComponents(Engine::Assets::ComponentRegistry& components) {
  // The kind name is a plain string, so renaming the class does not change it.
  components.Register<Gameplay::Obstacles::Helicopter>("Helicopter");
}

void RegisterHelicopterAssetLoaders(Engine::Assets::AssetDatabase& database) {
  // FromJson is handed over as a function pointer; nothing is loaded at this point.
  database.RegisterLoader<Gameplay::Obstacles::HelicopterSpotLightAnimation>(
      &Gameplay::Obstacles::HelicopterSpotLightAnimation::FromJson);
}

}  // namespace Game
