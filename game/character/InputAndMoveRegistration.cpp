/*
 * Splits its work over two registries, as InputHandler is a component and MoveState an animator
 * behaviour; both pairs also stand in CharacterRegistration.cpp and must match there.
 */
#include "game/character/InputAndMoveRegistration.h"

#include "engine/animation/BehaviourRegistry.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/FieldReader.h"
#include "game/character/input/InputHandler.h"
#include "game/character/states/MoveState.h"

namespace Gameplay::Character {

void RegisterInputAndMoveComponents(Engine::Assets::ComponentRegistry& components) {
  components.Register<InputHandler>("InputHandler");
}

void RegisterInputAndMoveBehaviours(Engine::BehaviourRegistry& behaviours) {
  behaviours.Register<MoveState>("MoveState");
}

}  // namespace Gameplay::Character
