#pragma once
// Everything of the game flow folder that authored data names, registered in one place: when
// you add a component, state behaviour or asset record under game/flow/, register it here.
namespace Engine {
class BehaviourRegistry;
}
namespace Engine::Assets {
class ComponentRegistry;
}

namespace Game {

// Components: "GameStatesManager", "CoroutineRunner", the game states "MenuState",
// "GameState", "GameOverState", "CompleteState", "CompleteStepState", and the composition
// root: "SceneContext", "GameInstaller", "GameplayInstaller", "UiInstaller",
// "GameSettingsInstaller", "GameplaySettingsInstaller".
void RegisterFlowComponents(Engine::Assets::ComponentRegistry& components);
// Animator state behaviours: "StartAction".
void RegisterFlowBehaviours(Engine::BehaviourRegistry& behaviours);

}  // namespace Game
