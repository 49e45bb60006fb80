/*
 * Binds six state behaviours to their authored strings in the caller's registry. MoveState is
 * registered separately by RegisterInputAndMoveBehaviours, and RegisterCharacterBehaviours covers
 * all seven, so a renamed string must change there as well.
 */
#include "game/character/OutcomeStatesRegistration.h"

#include "engine/animation/BehaviourRegistry.h"
#include "engine/assets/FieldReader.h"
#include "game/character/states/BoostState.h"
#include "game/character/states/CaughtState.h"
#include "game/character/states/LoseState.h"
#include "game/character/states/PickBonusState.h"
#include "game/character/states/RoofJumpState.h"
#include "game/character/states/VictoryState.h"

namespace Gameplay::Character {

void RegisterOutcomeStateBehaviours(Engine::BehaviourRegistry& behaviours) {
  behaviours.Register<FSM::RoofJumpState>("RoofJumpState");
  behaviours.Register<FSM::BoostState>("BoostState");
  behaviours.Register<FSM::PickBonusState>("PickBonusState");
  behaviours.Register<FSM::CaughtState>("CaughtState");
  behaviours.Register<FSM::LoseState>("LoseState");
  behaviours.Register<FSM::VictoryState>("VictoryState");
}

}  // namespace Gameplay::Character
