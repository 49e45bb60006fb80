/*
 * Collects six scene components from authored fields and publishes them, with four classes named
 * only by type, to the dependency container. ReadFields has to run before InstallBindings, which
 * dereferences the stored pointers without testing them. It relies on Require for that, so a field
 * made optional here needs a null check there.
 */
#include "game/flow/installers/GameplayInstaller.h"

#include "engine/assets/FieldReader.h"
#include "engine/di/Container.h"
#include "game/character/controller/CharacterController.h"
#include "game/level/building/BuildingBuilder.h"
#include "game/level/obstacles/ObstaclesController.h"
#include "game/presentation/EffectsManager.h"
#include "game/presentation/camera/CameraController.h"
#include "game/run/EnvironmentController.h"
#include "game/run/LootTally.h"
#include "game/run/car/Car.h"
#include "game/run/dialogue/DialogueSystem.h"
#include "game/run/rope/RopeController.h"

namespace Installers {

void GameplayInstaller::ReadFields(Engine::Assets::FieldReader& fields) {
  fields.Require("effectsManager", effectsManager);
  fields.Require("cameraController", cameraController);
  fields.Require("characterController", characterController);
  fields.Require("ropeController", ropeController);
  fields.Require("car", car);
  fields.Require("dialogueSystem", dialogueSystem);
}

// The car and the robber are speakers too, but nothing asks the container for a speaker, so
// they are bound under their own types only.
void GameplayInstaller::InstallBindings(Engine::Di::Container& container) {
  // These four have no authored reference: only the type is registered, so scene data cannot swap
  // in a particular object as it can for the instances below.
  container.Bind<Controllers::EnvironmentController>();
  container.Bind<Controllers::LootTally>();
  container.Bind<Level::Building::BuildingBuilder>();
  container.Bind<Level::ObstaclesController>();
  container.BindInstance(*dialogueSystem);
  container.BindInstance(*effectsManager);
  container.BindInstance(*car);
  container.BindInstance(*characterController);
  container.BindInstance(*ropeController);
  container.BindInstance(*cameraController);
}

}  // namespace Installers
