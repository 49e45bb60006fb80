#pragma once
// Builds one authored level in a scene of its own, the way a level load does (building,
// obstacles, the level's colour), without the robber or the game states: for looking at the
// building styles and the obstacles on them (scenes/styles/*, the style screenshots in docs/).
//
// A scene component. Authored: "levels" (a level set), "index" (0-based level in the set),
// "colorLevel" (the level number whose colour paints the building; default index + 1),
// "obstacles" (the obstacle settings), "colors" (the colour settings), "wakeHelicopters"
// (sweep their searchlights), "wakeOfficers" (lean them out). The scene needs a PoolManager
// and the "Building" and "Additions" containers.
#include <memory>

#include "engine/core/Component.h"
#include "game/level/building/BuildingBuilder.h"
#include "game/level/building/ColorsController.h"
#include "game/level/obstacles/ObstaclesController.h"

namespace Engine::Assets {
class FieldReader;
}
namespace Level {
struct LevelsSet;
}

namespace Presentation {

class LevelPreview : public Engine::Component {
 public:
  void ReadFields(Engine::Assets::FieldReader& fields);
  void Start() override;

  const Level::Building::BuildingBuilder& Builder() const { return _builder; }
  const Level::ObstaclesController& Obstacles() const { return _obstacles; }

 private:
  std::shared_ptr<const Level::LevelsSet> _levels;
  int _index = 0;
  int _colorLevel = 0;  // 0: index + 1
  std::shared_ptr<const Level::ObstaclesController::Settings> _obstacleSettings;
  std::shared_ptr<const Controllers::ColorsController::Settings> _colorSettings;
  bool _wakeHelicopters = false;
  bool _wakeOfficers = false;
  Level::Building::BuildingBuilder _builder;
  Level::ObstaclesController _obstacles;
};

}  // namespace Presentation
