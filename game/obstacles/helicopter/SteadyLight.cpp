/*
 * Polls the reduced-motion option at each update and mirrors it onto one node's active flag.
 */
#include "game/obstacles/helicopter/SteadyLight.h"

#include "engine/assets/FieldReader.h"
#include "engine/core/Node.h"
#include "game/presentation/OptionsController.h"

namespace Gameplay::Obstacles {

void SteadyLight::ReadFields(Engine::Assets::FieldReader& fields) { fields.Require("steady", _steady); }

void SteadyLight::Update() {
  const bool steady = Controllers::OptionsController::ReducedMotion();
  // Needs ReadFields to have run first, since `_steady` starts out null.
  if (_steady->ActiveSelf() != steady) _steady->SetActive(steady);
}

}  // namespace Gameplay::Obstacles
