#pragma once
// One entry of the obstacle settings: the pooled template placed for a window's type.
#include <memory>

#include "game/level/AdditionType.h"

namespace Engine::Assets {
class FieldReader;
class Prefab;
}  // namespace Engine::Assets

namespace Level {

struct AdditionTypePair {
  AdditionType type = AdditionType::None;
  // A prefab whose root carries a PoolObject kind (Helicopter for "Helicopter", Police for
  // the two police types).
  std::shared_ptr<const Engine::Assets::Prefab> templ;

  // Authored: { "type": "PoliceLeft", "template": "prefabs/police/police" }, both required;
  // "None" places nothing and has no template.
  void ReadFields(Engine::Assets::FieldReader& fields);
};

}  // namespace Level
