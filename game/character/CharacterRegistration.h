#pragma once
// Everything of the character folder that authored data names, registered in one place: when
// you add a component, state behaviour or asset record under game/character/, register it here.
namespace Engine {
class BehaviourRegistry;
}
namespace Engine::Assets {
class AssetDatabase;
class ComponentRegistry;
}  // namespace Engine::Assets

namespace Game {

// Components: "StateMachine", "CharacterAnimationController", "AnimationController", "CharacterController", "CharacterFootsFollower", "InputHandler", "CharacterMoveController".
void RegisterCharacterComponents(Engine::Assets::ComponentRegistry& components);
// Animator state behaviours: "MoveState", "RoofJumpState", "BoostState", "PickBonusState", "CaughtState", "LoseState", "VictoryState".
void RegisterCharacterBehaviours(Engine::BehaviourRegistry& behaviours);
// Loaders of the folder's asset records.
void RegisterCharacterAssetLoaders(Engine::Assets::AssetDatabase& database);

}  // namespace Game
