/*
 * Binds three authored type names to their component classes in the caller's registry; the cloud's
 * name comes from a constant of its class, so the two cannot drift apart.
 */
#include "game/run/DialogueAndCarRegistration.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/FieldReader.h"
#include "game/run/car/Car.h"
#include "game/run/dialogue/DialogueCloud.h"
#include "game/run/dialogue/DialogueSystem.h"

namespace Game {

void RegisterDialogueAndCarComponents(Engine::Assets::ComponentRegistry& components) {
  components.Register<Gameplay::DialogueSystem>("DialogueSystem");
  components.Register<Gameplay::DialogueCloud>(Gameplay::DialogueCloud::kTypeName);
  components.Register<Gameplay::Car>("Car");
}

}  // namespace Game
