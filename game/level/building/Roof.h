#pragma once
// The top piece of the building, a pooled piece: where the robber starts (the upper end of
// the building's height range), the box the rope drapes over once the run starts, and the
// officer who speaks at the start of a run.
//
// The template's origin lies at its bottom face; its root BoxCollider's height is the roof's
// height.
#include <glm/vec3.hpp>

#include "game/foundation/PoolObject.h"

namespace Engine {
class RopeCollider;
}
namespace Engine::Assets {
class FieldReader;
}
namespace Gameplay::Obstacles {
class RoofPolice;
}

namespace Level::Building {

class Roof : public Pool::PoolObject {
 public:
  // Authored: "startPoint": "@Path", "collider": "@Path:RopeCollider", "speaker":
  // "@Path:RoofPolice", all required.
  void ReadFields(Engine::Assets::FieldReader& fields);

  // Enables or disables the rope collider (off while the menu shows, on during a run).
  void ActivateCollider(bool value);
  glm::vec3 StartPosition() const;

  Engine::RopeCollider* Collider() const { return _collider; }
  Gameplay::Obstacles::RoofPolice* Speaker() const { return _speaker; }

  // For code-built roofs (tests, tools).
  void SetParts(Engine::Node* startPoint, Engine::RopeCollider* collider,
                Gameplay::Obstacles::RoofPolice* speaker) {
    _startPoint = startPoint;
    _collider = collider;
    _speaker = speaker;
  }

 private:
  Engine::Node* _startPoint = nullptr;
  Engine::RopeCollider* _collider = nullptr;
  Gameplay::Obstacles::RoofPolice* _speaker = nullptr;
};

}  // namespace Level::Building
