/*
 * Puts its node midway between two hand nodes in LateUpdate: hands at heights 2 and 4 give 3. With
 * either hand unset it stays put.
 */
#include "game/character/controller/RopeGrip.h"

#include "engine/assets/FieldReader.h"
#include "engine/core/Node.h"

namespace Gameplay::Character {

void RopeGrip::ReadFields(Engine::Assets::FieldReader& fields) {
  fields.Require("leftHand", _leftHand);
  fields.Require("rightHand", _rightHand);
}

void RopeGrip::LateUpdate() {
  if (_leftHand && _rightHand) GetNode().SetPosition(0.5f * (_leftHand->Position() + _rightHand->Position()));
}

}  // namespace Gameplay::Character
