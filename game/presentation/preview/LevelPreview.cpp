/*
 * Checks the chosen level while the fields are read, then builds it in Start. The order there
 * matters: the obstacles are loaded onto the floors the builder has made, the colour goes on its
 * renderers, and only loaded obstacles can be woken.
 */
#include "game/presentation/preview/LevelPreview.h"

#include "engine/assets/FieldReader.h"
#include "engine/core/Node.h"
#include "game/level/LevelInfo.h"
#include "game/level/LevelsSet.h"
#include "game/obstacles/helicopter/Helicopter.h"
#include "game/obstacles/police/Police.h"

namespace Presentation {

void LevelPreview::ReadFields(Engine::Assets::FieldReader& fields) {
  fields.Require("levels", _levels);
  // The bounds come from _levels, so "levels" has to be read first; a set of 3 accepts 0 to 2.
  if (fields.Read("index", _index) && (_index < 0 || _index >= static_cast<int>(_levels->levels.size())))
    fields.Fail("index", "expected a level of the set, 0.." + std::to_string(_levels->levels.size() - 1));
  fields.Read("colorLevel", _colorLevel);
  fields.Require("obstacles", _obstacleSettings);
  fields.Read("colors", _colorSettings);
  fields.Read("wakeHelicopters", _wakeHelicopters);
  fields.Read("wakeOfficers", _wakeOfficers);
}

void LevelPreview::Start() {
  Engine::Scene& scene = GetNode().GetScene();
  const Level::LevelInfo& info = _levels->levels[static_cast<std::size_t>(_index)];
  _builder.SetScene(scene);
  _builder.Initialize();
  _builder.Build(info);
  // Replaces the default-constructed controller with one that has the settings, so SetScene and
  // Initialize must follow it, not precede it.
  _obstacles = Level::ObstaclesController(*_obstacleSettings);
  _obstacles.SetScene(scene);
  _obstacles.Initialize();
  _obstacles.Load(_builder.Floors(), info.obstacles);
  // _colorLevel counts from 1 and _index from 0: index 4 paints as level 5 when colorLevel is 0,
  // and as level 2 when it is 2.
  if (_colorSettings)
    Controllers::ColorsController(*_colorSettings)
        .UpdateColors(_builder.Renderers(), _colorLevel > 0 ? _colorLevel : _index + 1);
  if (_wakeHelicopters)
    for (Gameplay::Obstacles::Helicopter* helicopter : _obstacles.Helicopters()) helicopter->Activate();
  // Additions may be of other kinds; those without a Police component on their node are passed
  // over.
  if (_wakeOfficers)
    for (Pool::PoolObject* addition : _obstacles.Additions())
      if (auto* police = addition->GetNode().Get<Gameplay::Obstacles::Police>()) police->Activate();
}

}  // namespace Presentation
