#pragma once
// Game logic attached to an animator state. Every animator gets its own instances (cloned
// from the controller's authored ones), so a behaviour may keep per-character state.
//
// Each evaluation, each state being evaluated gets exactly one callback: enter on its first
// evaluation, update on the ones in between, exit on its last. Across a transition the new
// state's enter runs before the old state's exit (also for instant transitions, both in one
// evaluation), and a state that transitions to itself gets enter, then exit.
namespace Engine {

class Animator;
struct AnimatorStateInfo;

class StateMachineBehaviour {
 public:
  virtual ~StateMachineBehaviour() = default;
  virtual void OnStateEnter(Animator& animator, const AnimatorStateInfo& state, int layer) {
    (void)animator, (void)state, (void)layer;
  }
  virtual void OnStateUpdate(Animator& animator, const AnimatorStateInfo& state, int layer) {
    (void)animator, (void)state, (void)layer;
  }
  virtual void OnStateExit(Animator& animator, const AnimatorStateInfo& state, int layer) {
    (void)animator, (void)state, (void)layer;
  }
};

}  // namespace Engine
