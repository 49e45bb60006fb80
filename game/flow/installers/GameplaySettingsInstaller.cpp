/*
 * Reads the run's three settings records and binds them. SceneContext resolves the obstacle
 * settings right after the installers, so that binding is needed even before injection.
 */
#include "game/flow/installers/GameplaySettingsInstaller.h"

#include "engine/assets/FieldReader.h"
#include "engine/di/Container.h"

namespace Installers {

void GameplaySettingsInstaller::ReadFields(Engine::Assets::FieldReader& fields) {
  fields.Require("environmentSettings", environmentSettings);
  fields.Require("obstaclesSettings", obstaclesSettings);
  fields.Require("effectsSettings", effectsSettings);
}

void GameplaySettingsInstaller::InstallBindings(Engine::Di::Container& container) {
  container.BindSettings(*environmentSettings);
  container.BindSettings(*obstaclesSettings);
  container.BindSettings(*effectsSettings);
}

}  // namespace Installers
