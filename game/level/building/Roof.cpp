/*
 * Reads the roof's three linked parts and guards their use, so that a roof whose parts were not
 * set still answers.
 */
#include "game/level/building/Roof.h"

#include "engine/assets/FieldReader.h"
#include "engine/rope/RopeCollider.h"
#include "game/obstacles/roof/RoofPolice.h"

namespace Level::Building {

void Roof::ReadFields(Engine::Assets::FieldReader& fields) {
  fields.Require("startPoint", _startPoint);
  fields.Require("collider", _collider);
  fields.Require("speaker", _speaker);
}

void Roof::ActivateCollider(bool value) {
  if (_collider) _collider->SetEnabled(value);
}

// Without a start point the roof's own origin is used.
glm::vec3 Roof::StartPosition() const { return _startPoint ? _startPoint->Position() : Position(); }

}  // namespace Level::Building
