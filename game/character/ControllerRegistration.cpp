/*
 * Binds the two controller components to their authored strings in the caller's registry;
 * RegisterCharacterComponents holds the same pairs, and the two lists must agree.
 */
#include "game/character/ControllerRegistration.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/FieldReader.h"
#include "game/character/controller/CharacterController.h"
#include "game/character/controller/CharacterFootsFollower.h"

namespace Gameplay::Character {

void RegisterControllerComponents(Engine::Assets::ComponentRegistry& components) {
  components.Register<CharacterController>("CharacterController");
  components.Register<CharacterFootsFollower>("CharacterFootsFollower");
}

}  // namespace Gameplay::Character
