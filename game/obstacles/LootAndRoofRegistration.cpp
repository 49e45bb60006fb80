/*
 * Ties two component classes to the strings authored prefabs name them by; changing a string here
 * strands prefabs still using the old one.
 */
#include "game/obstacles/LootAndRoofRegistration.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/FieldReader.h"
#include "game/obstacles/loot/Bonus.h"
#include "game/obstacles/roof/RoofPolice.h"

namespace Game {

void RegisterLootAndRoofComponents(Engine::Assets::ComponentRegistry& components) {
  components.Register<Gameplay::Obstacles::Bonus>("Bonus");
  components.Register<Gameplay::Obstacles::RoofPolice>("RoofPolice");
}

}  // namespace Game
