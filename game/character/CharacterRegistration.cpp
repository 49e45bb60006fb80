/*
 * Ties the character's C++ types to the text names that authored data uses, through three
 * independent functions: one for components, one for animator state behaviours and one for asset
 * records. Each only fills the registry or database it is given and keeps no state here, so they
 * can be called in any order, but before data that uses these names is loaded.
 */
#include "game/character/CharacterRegistration.h"

#include "engine/animation/BehaviourRegistry.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/FieldReader.h"
#include "engine/assets/RecordLoader.h"
#include "game/character/animation/AnimationController.h"
#include "game/character/animation/CharacterAnimationController.h"
#include "game/character/controller/CharacterController.h"
#include "game/character/controller/CharacterFootsFollower.h"
#include "game/character/controller/RopeGrip.h"
#include "game/character/fsm/StateMachine.h"
#include "game/character/input/InputHandler.h"
#include "game/character/movement/CharacterMoveController.h"
#include "game/character/movement/PushOffAnimation.h"
#include "game/character/states/BoostState.h"
#include "game/character/states/CaughtState.h"
#include "game/character/states/LoseState.h"
#include "game/character/states/MoveState.h"
#include "game/character/states/PickBonusState.h"
#include "game/character/states/RoofJumpState.h"
#include "game/character/states/VictoryState.h"

namespace Game {

// The string is the key that authored data is matched by, separate from the C++ type in the angle
// brackets. Renaming or moving a class needs only the type changed here; changing the string means
// changing the data that uses it too.
void RegisterCharacterComponents(Engine::Assets::ComponentRegistry& components) {
  components.Register<Gameplay::Character::FSM::StateMachine>("StateMachine");
  components.Register<Gameplay::Animations::CharacterAnimationController>("CharacterAnimationController");
  components.Register<Gameplay::Animations::AnimationController>("AnimationController");
  components.Register<Gameplay::Character::CharacterController>("CharacterController");
  components.Register<Gameplay::Character::CharacterFootsFollower>("CharacterFootsFollower");
  components.Register<Gameplay::Character::RopeGrip>("RopeGrip");
  components.Register<Gameplay::Character::InputHandler>("InputHandler");
  components.Register<Gameplay::Character::CharacterMoveController>("CharacterMoveController");
}

// These go into a different registry from the components above. MoveState sits directly in
// Gameplay::Character, while the other states are in its FSM namespace; the registered names carry
// no namespace, so they must be unique among themselves.
void RegisterCharacterBehaviours(Engine::BehaviourRegistry& behaviours) {
  behaviours.Register<Gameplay::Character::MoveState>("MoveState");
  behaviours.Register<Gameplay::Character::FSM::RoofJumpState>("RoofJumpState");
  behaviours.Register<Gameplay::Character::FSM::BoostState>("BoostState");
  behaviours.Register<Gameplay::Character::FSM::PickBonusState>("PickBonusState");
  behaviours.Register<Gameplay::Character::FSM::CaughtState>("CaughtState");
  behaviours.Register<Gameplay::Character::FSM::LoseState>("LoseState");
  behaviours.Register<Gameplay::Character::FSM::VictoryState>("VictoryState");
}

void RegisterCharacterAssetLoaders(Engine::Assets::AssetDatabase& database) {
  // No name is passed here, unlike the registrations above: the record type alone selects what is
  // registered.
  Engine::Assets::RegisterRecordLoader<Gameplay::Character::PushOffAnimation>(database);
}

}  // namespace Game
