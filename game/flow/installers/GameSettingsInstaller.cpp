/*
 * Reads three settings records from authored fields, then hands each to the container. The shared
 * pointers are dereferenced when binding, so the fields must be read first.
 */
#include "game/flow/installers/GameSettingsInstaller.h"

#include "engine/assets/FieldReader.h"
#include "engine/di/Container.h"

namespace Installers {

void GameSettingsInstaller::ReadFields(Engine::Assets::FieldReader& fields) {
  fields.Require("levelSettings", levelSettings);
  fields.Require("colorsSettings", colorsSettings);
  fields.Require("audioSettings", audioSettings);
}

void GameSettingsInstaller::InstallBindings(Engine::Di::Container& container) {
  container.BindSettings(*levelSettings);
  container.BindSettings(*colorsSettings);
  container.BindSettings(*audioSettings);
}

}  // namespace Installers
