/*
 * Copies the foot node's world height to this node in each late update while switched on; when
 * off, the node is left alone.
 */
#include "game/character/controller/CharacterFootsFollower.h"

#include "engine/assets/FieldReader.h"
#include "engine/core/Node.h"
#include "game/foundation/TransformExtension.h"

namespace Gameplay::Character {

void CharacterFootsFollower::ReadFields(Engine::Assets::FieldReader& fields) {
  fields.Require("foots", _foots);
}

void CharacterFootsFollower::LateUpdate() {
  if (_isActive && _foots) Extensions::TransformExtension::SetY(GetNode(), _foots->Position().y);
}

}  // namespace Gameplay::Character
