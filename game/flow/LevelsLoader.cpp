#include "game/flow/LevelsLoader.h"

#include "engine/core/Random.h"
#include "engine/di/Container.h"
#include "game/level/LevelsManager.h"
#include "game/level/building/ColorsController.h"
#include "game/presentation/panels/SharedPanel.h"
#include "game/run/EnvironmentController.h"

namespace Managers {

std::uint64_t LevelsLoader::LevelStream(const Level::LevelsManager& levels, Stream stream) {
  // By the level's number on the first pass: a level met again on a later pass through the
  // sets plays as it did the first time.
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(levels.FirstPassLevel())) << 1) |
         static_cast<std::uint64_t>(stream);
}

void LevelsLoader::Inject(Engine::Di::Container& container) {
  if (!_levelsManager) _levelsManager = container.TryResolve<Level::LevelsManager>();
  if (!_colorsController) _colorsController = container.TryResolve<Controllers::ColorsController>();
  if (!_sharedPanel) _sharedPanel = container.TryResolve<Ui::Panels::SharedPanel>();
  if (!_environmentController)
    _environmentController = container.TryResolve<Controllers::EnvironmentController>();
}

void LevelsLoader::LoadLevel() {
  // What the building draws (officers' looks, loot) comes from the level's own stream.
  Engine::Random::Global().SeedStream(LevelStream(*_levelsManager, Stream::Build));
  // The label first: the HUD names the new level before its building replaces the old one.
  _sharedPanel->UpdateLevel(_levelsManager->Level());
  _environmentController->LoadLevel(_levelsManager->Info());
  _colorsController->UpdateColors(_environmentController->BuildingRenderers(), _levelsManager->Level());
}

}  // namespace Managers
