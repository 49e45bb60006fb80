#include "game/flow/FlowRegistration.h"

#include "engine/animation/BehaviourRegistry.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/FieldReader.h"
#include "game/flow/CoroutineRunner.h"
#include "game/flow/GameStatesManager.h"
#include "game/flow/StartAction.h"

namespace Game {

void RegisterFlowComponents(Engine::Assets::ComponentRegistry& components) {
  components.Register<Managers::GameStatesManager>("GameStatesManager");
  components.Register<Others::CoroutineRunner>("CoroutineRunner");
}

void RegisterFlowBehaviours(Engine::BehaviourRegistry& behaviours) {
  behaviours.Register<Gameplay::Animations::StartAction>("StartAction");
}

}  // namespace Game
