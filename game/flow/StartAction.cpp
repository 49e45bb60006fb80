/*
 * Passes an animator state's exit on to one static event shared by all instances.
 */
#include "game/flow/StartAction.h"

namespace Gameplay::Animations {

Engine::Event<> StartAction::OnComplete;

void StartAction::OnStateExit(Engine::Animator&, const Engine::AnimatorStateInfo&, int) {
  if (OnComplete.HasHandlers()) OnComplete.Raise();
}

}  // namespace Gameplay::Animations
