/*
 * Ties the string "RopeController" to its C++ type in the registry the caller passes in, keeping
 * no state.
 */
#include "game/run/RopeRegistration.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/FieldReader.h"
#include "game/run/rope/RopeController.h"

namespace Controllers {

void RegisterRopeControllerComponents(Engine::Assets::ComponentRegistry& components) {
  components.Register<RopeController>("RopeController");
}

}  // namespace Controllers
