/*
 * Binds the type name used in authored data to the ragdoll controller class, in the registry
 * passed in.
 */
#include "game/ragdoll/RagdollRegistration.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/FieldReader.h"
#include "game/ragdoll/RagdollController.h"

namespace Game {

void RegisterRagdollComponents(Engine::Assets::ComponentRegistry& components) {
  components.Register<Packages::Ragdoll::Scripts::RagdollController>("RagdollController");
}

}  // namespace Game
