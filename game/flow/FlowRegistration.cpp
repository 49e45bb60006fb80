/*
 * Binds the type names used in authored data to the C++ classes of the game flow. Components and
 * animator state behaviours go into separate registries, each filled by its own function. The
 * strings are the link to the data: a class can be renamed freely, but changing a string here
 * means changing the data that uses it as well.
 */
#include "game/flow/FlowRegistration.h"

#include "engine/animation/BehaviourRegistry.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/FieldReader.h"
#include "game/flow/CompleteState.h"
#include "game/flow/CompleteStepState.h"
#include "game/flow/CoroutineRunner.h"
#include "game/flow/GameOverState.h"
#include "game/flow/GameState.h"
#include "game/flow/GameStatesManager.h"
#include "game/flow/MenuState.h"
#include "game/flow/StartAction.h"
#include "game/flow/installers/GameInstaller.h"
#include "game/flow/installers/GameSettingsInstaller.h"
#include "game/flow/installers/GameplayInstaller.h"
#include "game/flow/installers/GameplaySettingsInstaller.h"
#include "game/flow/installers/SceneContext.h"
#include "game/flow/installers/UiInstaller.h"

namespace Game {

// Call this before loading data that names these types, since a name can be resolved only once it
// is registered.
void RegisterFlowComponents(Engine::Assets::ComponentRegistry& components) {
  components.Register<Managers::GameStatesManager>("GameStatesManager");
  components.Register<Others::CoroutineRunner>("CoroutineRunner");
  components.Register<States::MenuState>("MenuState");
  components.Register<States::GameState>("GameState");
  components.Register<States::GameOverState>("GameOverState");
  components.Register<States::CompleteState>("CompleteState");
  components.Register<States::CompleteStepState>("CompleteStepState");
  // the composition root
  components.Register<Installers::SceneContext>("SceneContext");
  components.Register<Installers::GameInstaller>("GameInstaller");
  components.Register<Installers::GameplayInstaller>("GameplayInstaller");
  components.Register<Installers::UiInstaller>("UiInstaller");
  components.Register<Installers::GameSettingsInstaller>("GameSettingsInstaller");
  components.Register<Installers::GameplaySettingsInstaller>("GameplaySettingsInstaller");
}

// StartAction is attached to an animator state rather than to a node, hence the other registry.
void RegisterFlowBehaviours(Engine::BehaviourRegistry& behaviours) {
  behaviours.Register<Gameplay::Animations::StartAction>("StartAction");
}

}  // namespace Game
