/*
 * Holds helicopter beacons on while the reduced-motion option is set, by undoing each frame what
 * the hover animation switched off.
 */
#include "game/presentation/SteadyBeacons.h"

#include "engine/assets/FieldReader.h"
#include "engine/core/Node.h"
#include "engine/di/Container.h"
#include "game/level/obstacles/ObstaclesController.h"
#include "game/obstacles/helicopter/Helicopter.h"
#include "game/presentation/OptionsController.h"

namespace Presentation {

void SteadyBeacons::Inject(Engine::Di::Container& container) {
  _obstacles = container.TryResolve<Level::ObstaclesController>();
}

void SteadyBeacons::ReadFields(Engine::Assets::FieldReader& fields) { fields.Read("beacon", _beacon); }

void SteadyBeacons::LateUpdate() {
  if (!_obstacles || !Controllers::OptionsController::ReducedMotion()) return;
  for (Gameplay::Obstacles::Helicopter* helicopter : _obstacles->Helicopters()) {
    // Looked up anew each frame, so helicopters placed later are covered too; an empty slot or a
    // path that finds no node is skipped.
    Engine::Node* beacon = helicopter ? helicopter->GetNode().FindChild(_beacon) : nullptr;
    if (beacon && !beacon->ActiveSelf()) beacon->SetActive(true);
  }
}

}  // namespace Presentation
