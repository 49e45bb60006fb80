/*
 * Turns authored references into container bindings: ReadFields stores the component pointers, and
 * InstallBindings later hands those same objects over, so the fields must be read first. Scene
 * components go in as existing instances; the three plain classes are bound by type alone.
 */
#include "game/flow/installers/GameInstaller.h"

#include "engine/assets/FieldReader.h"
#include "engine/di/Container.h"
#include "game/flow/GameStatesManager.h"
#include "game/flow/LevelsLoader.h"
#include "game/level/LevelsManager.h"
#include "game/level/building/ColorsController.h"
#include "game/presentation/AudioController.h"
#include "game/presentation/OptionsController.h"

namespace Installers {

void GameInstaller::ReadFields(Engine::Assets::FieldReader& fields) {
  fields.Require("gameStatesManager", gameStatesManager);
  fields.Require("audioController", audioController);
  // Read rather than Require: an absent key leaves the pointer null, which InstallBindings tests
  // before dereferencing.
  fields.Read("optionsController", optionsController);
}

void GameInstaller::InstallBindings(Engine::Di::Container& container) {
  container.BindInstance(*audioController);
  // After the audio switches: an old save's vibration comes from them.
  if (optionsController) container.BindInstance(*optionsController);
  container.Bind<Level::LevelsManager>();
  container.Bind<Managers::LevelsLoader>();
  container.Bind<Controllers::ColorsController>();
  container.BindInstance(*gameStatesManager);
}

}  // namespace Installers
