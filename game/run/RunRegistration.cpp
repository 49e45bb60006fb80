/*
 * Connects the run's types to the asset system: components go in under name strings, the settings
 * record through a loader chosen by its C++ type.
 */
#include "game/run/RunRegistration.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/FieldReader.h"
#include "engine/assets/RecordLoader.h"
#include "game/run/EnvironmentController.h"
#include "game/run/car/Car.h"
#include "game/run/dialogue/DialogueCloud.h"
#include "game/run/dialogue/DialogueSystem.h"
#include "game/run/rope/RopeController.h"

namespace Game {

void RegisterRunComponents(Engine::Assets::ComponentRegistry& components) {
  components.Register<Gameplay::DialogueSystem>("DialogueSystem");
  // DialogueSystem compares template components with this same constant, so the registered name
  // and that check cannot drift apart.
  components.Register<Gameplay::DialogueCloud>(Gameplay::DialogueCloud::kTypeName);
  components.Register<Gameplay::Car>("Car");
  components.Register<Controllers::RopeController>("RopeController");
}

void RegisterRunAssetLoaders(Engine::Assets::AssetDatabase& database) {
  Engine::Assets::RegisterRecordLoader<Controllers::EnvironmentController::Settings>(database);
}

}  // namespace Game
