#include "game/ragdoll/RagdollRegistration.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/FieldReader.h"
#include "game/ragdoll/RagdollController.h"

namespace Packages::Ragdoll::Scripts {

void RegisterRagdollComponents(Engine::Assets::ComponentRegistry& components) {
  components.Register<RagdollController>("RagdollController");
}

}  // namespace Packages::Ragdoll::Scripts
