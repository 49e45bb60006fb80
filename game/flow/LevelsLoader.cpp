/*
 * Carries the current level from the levels manager to the HUD, the environment controller and the
 * colours controller, in that order. LoadLevel uses all four collaborators directly, so they must
 * be injected or set first.
 */
#include "game/flow/LevelsLoader.h"

#include "engine/di/Container.h"
#include "game/level/LevelsManager.h"
#include "game/level/building/ColorsController.h"
#include "game/presentation/panels/SharedPanel.h"
#include "game/run/EnvironmentController.h"

namespace Managers {

void LevelsLoader::Inject(Engine::Di::Container& container) {
  if (!_levelsManager) _levelsManager = container.TryResolve<Level::LevelsManager>();
  if (!_colorsController) _colorsController = container.TryResolve<Controllers::ColorsController>();
  if (!_sharedPanel) _sharedPanel = container.TryResolve<Ui::Panels::SharedPanel>();
  if (!_environmentController)
    _environmentController = container.TryResolve<Controllers::EnvironmentController>();
}

void LevelsLoader::LoadLevel() {
  // The label first: the HUD names the new level before its building replaces the old one.
  _sharedPanel->UpdateLevel(_levelsManager->Level());
  _environmentController->LoadLevel(_levelsManager->Info());
  // The renderers are asked for after the building is loaded, so the colours go on the new
  // building and not the replaced one.
  _colorsController->UpdateColors(_environmentController->BuildingRenderers(), _levelsManager->Level());
}

}  // namespace Managers
