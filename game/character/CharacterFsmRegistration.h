#pragma once
// Registers the character's state machine and animation components by the names authored
// prefabs use: "StateMachine", "CharacterAnimationController", "AnimationController".
// The state behaviours of the logic machine register with their own Parts.
namespace Engine::Assets {
class ComponentRegistry;
}

namespace Game {

void RegisterCharacterFsmComponents(Engine::Assets::ComponentRegistry& components);

}  // namespace Game
