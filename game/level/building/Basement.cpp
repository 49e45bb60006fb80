/*
 * Reads the basement's two marker nodes and reports their positions, falling back to the
 * basement's own position where a marker is null.
 */
#include "game/level/building/Basement.h"

#include "engine/assets/FieldReader.h"

namespace Level::Building {

void Basement::ReadFields(Engine::Assets::FieldReader& fields) {
  fields.Require("winPoint", _winPoint);
  fields.Require("finishJumpPoint", _finishJumpPoint);
}

// Without a win point, Y() gives the height of the basement's origin.
glm::vec3 Basement::WinPosition() const { return _winPoint ? _winPoint->Position() : Position(); }

glm::vec3 Basement::FinishJumpPosition() const {
  return _finishJumpPoint ? _finishJumpPoint->Position() : Position();
}

}  // namespace Level::Building
