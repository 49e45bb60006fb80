#pragma once
// The composition root of a game scene. Sits on the node that also carries the scene's
// installers and drives start-up in the order the game relies on:
//   1. the scene is built and every field read (nothing has woken yet);
//   2. InstallBindings: each installer on this node binds its objects, in component order;
//      the authored levels are checked against the templates they name; every component of
//      the scene is injected;
//   3. the scene wakes (creation work: the fill bar subscribes, the camera fits itself, ...);
//   4. Initialize: the container's initialize pass, GameStatesManager last (its menu state
//      builds the saved level).
// The executable runs 2 from the scene loader's before-wake hook and 4 right after loading.
//
// Authored: { "type": "SceneContext" } (no fields).
#include <vector>

#include "engine/core/Component.h"
#include "game/level/LevelsManager.h"
#include "game/level/obstacles/ObstaclesController.h"

namespace Engine {
class Node;
class Scene;
}  // namespace Engine

namespace Installers {

class SceneContext : public Engine::Component {
 public:
  // Throws Engine::Assets::AssetError when a level names a building piece or an obstacle
  // type that has no template (the file and JSON path of the mistake), so the game refuses to
  // start instead of failing mid-run. Engine::Di::ResolveError when an installer's binding
  // needs something nobody bound.
  void InstallBindings(Engine::Di::Container& container, Engine::Scene& scene);
  void Initialize(Engine::Di::Container& container);

  // The first scene context among `roots` and their children, or null (scenes without a game:
  // the showcase, the gallery).
  static SceneContext* Find(const std::vector<Engine::Node*>& roots);

  // Every building style and obstacle type the level sets name must have a usable template;
  // throws AssetError naming the first that does not. Start-up runs it on the bound level
  // list, a designer's reload on the edited one.
  static void CheckLevels(const Level::LevelsManager::Settings& levels,
                          const Level::ObstaclesController::Settings& obstacles);
};

}  // namespace Installers
