/*
 * Runs the installers that sit beside it on the node, checks the authored levels against the
 * resulting bindings, then injects the scene. Initialize is a separate, later step and needs the
 * container that InstallBindings has filled.
 */
#include "game/flow/installers/SceneContext.h"

#include <set>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/di/Container.h"
#include "game/flow/GameStatesManager.h"
#include "game/flow/installers/Installer.h"
#include "game/level/LevelsManager.h"
#include "game/level/building/BuildingBuilder.h"
#include "game/level/obstacles/ObstaclesController.h"

namespace Installers {

void SceneContext::InstallBindings(Engine::Di::Container& container, Engine::Scene& scene) {
  Engine::Node& node = GetNode();
  // Components of other kinds on the node fail the cast and are skipped.
  for (std::size_t i = 0; i < node.ComponentCount(); ++i)
    if (auto* installer = dynamic_cast<Installer*>(&node.ComponentAt(i)))
      installer->InstallBindings(container);
  // A level that only fails when a player reaches it is found here, at start-up, instead.
  CheckLevels(container.Resolve<Level::LevelsManager::Settings>(),
              container.Resolve<Level::ObstaclesController::Settings>());
  // Injection waits until every installer has run, so a component may ask for a binding from any
  // of them, whatever their order on the node.
  container.InjectScene(scene);
}

void SceneContext::Initialize(Engine::Di::Container& container) {
  container.InitializeAll<Managers::GameStatesManager>();
}

void SceneContext::CheckLevels(const Level::LevelsManager::Settings& levels,
                               const Level::ObstaclesController::Settings& obstacles) {
  // Levels may share a style, so the set remembers each one by address: three levels using the
  // same building lead to one CheckTemplates call.
  std::set<const Level::Building::BuildingInfo*> styles;
  for (const auto& set : levels.sets)
    for (const Level::LevelInfo& level : set->levels)
      if (level.building && styles.insert(level.building.get()).second)
        Level::Building::BuildingBuilder::CheckTemplates(*level.building);
  Level::ObstaclesController::CheckLayouts(obstacles, levels.sets);
}

SceneContext* SceneContext::Find(const std::vector<Engine::Node*>& roots) {
  for (Engine::Node* root : roots)
    if (auto* context = root->GetInChildren<SceneContext>(true)) return context;
  return nullptr;
}

}  // namespace Installers
