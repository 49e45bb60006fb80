/*
 * Adds three types to the caller's component registry, each under a fixed string;
 * RegisterCharacterComponents binds the same three pairs, so a changed name or type must be
 * changed in both places.
 */
#include "game/character/CharacterFsmRegistration.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/FieldReader.h"
#include "game/character/animation/AnimationController.h"
#include "game/character/animation/CharacterAnimationController.h"
#include "game/character/fsm/StateMachine.h"

namespace Game {

void RegisterCharacterFsmComponents(Engine::Assets::ComponentRegistry& components) {
  components.Register<Gameplay::Character::FSM::StateMachine>("StateMachine");
  components.Register<Gameplay::Animations::CharacterAnimationController>("CharacterAnimationController");
  components.Register<Gameplay::Animations::AnimationController>("AnimationController");
}

}  // namespace Game
