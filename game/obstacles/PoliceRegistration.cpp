/*
 * Makes the officer's component class available under the string "Police" in the registry the
 * caller passes in.
 */
#include "game/obstacles/PoliceRegistration.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/FieldReader.h"
#include "game/obstacles/police/Police.h"

namespace Game {

void RegisterPoliceComponents(Engine::Assets::ComponentRegistry& components) {
  components.Register<Gameplay::Obstacles::Police>("Police");
}

}  // namespace Game
