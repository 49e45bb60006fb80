#pragma once
// The bottom piece of the building, a pooled piece: the street level where the descent ends
// (its win point, the lower end of the building's height range) and the point the robber
// jumps to at the escape car when the level is won.
//
// The template's origin lies at its bottom face; its root BoxCollider's height is the
// basement's height.
#include <glm/vec3.hpp>

#include "game/foundation/PoolObject.h"

namespace Engine::Assets {
class FieldReader;
}

namespace Level::Building {

class Basement : public Pool::PoolObject {
 public:
  // Authored: "winPoint": "@Path", "finishJumpPoint": "@Path", both required.
  void ReadFields(Engine::Assets::FieldReader& fields);

  // World height of the win point.
  float Y() const { return WinPosition().y; }
  glm::vec3 WinPosition() const;
  glm::vec3 FinishJumpPosition() const;

  // For code-built basements (tests, tools).
  void SetPoints(Engine::Node* winPoint, Engine::Node* finishJumpPoint) {
    _winPoint = winPoint;
    _finishJumpPoint = finishJumpPoint;
  }

 private:
  Engine::Node* _winPoint = nullptr;
  Engine::Node* _finishJumpPoint = nullptr;
};

}  // namespace Level::Building
