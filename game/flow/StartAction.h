#pragma once
// Announces that the animator state it is attached to has been left. Authored on the
// character's start animation: leaving it is when the run's bookkeeping starts.
#include <cstddef>  // engine/core/Event.h uses std::max_align_t without including it

#include "engine/animation/StateMachineBehaviour.h"
#include "engine/core/Event.h"

namespace Gameplay::Animations {

class StartAction : public Engine::StateMachineBehaviour {
 public:
  // Subscribers stay for the life of the process; raised in subscription order.
  static Engine::Event<> OnComplete;

  // Raises OnComplete when it has subscribers; the arguments are not used.
  void OnStateExit(Engine::Animator& animator, const Engine::AnimatorStateInfo& state, int layer) override;
};

}  // namespace Gameplay::Animations
