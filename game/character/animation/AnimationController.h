#pragma once
// A thin, generic driver of one animation state machine, for characters without game logic
// in their animation (the police officers): triggers, the current state's length, jumps.
#include <cstdint>
#include <memory>

#include "engine/core/Component.h"

namespace Engine {
class Animator;
class AnimatorController;
namespace Assets {
class FieldReader;
}
}  // namespace Engine

namespace Gameplay::Animations {

class AnimationController : public Engine::Component {
 public:
  void ReadFields(Engine::Assets::FieldReader& fields);

  // Seconds of one pass of the current state on the first layer; 0 without a clip.
  float Length() const;

  // Replaces the machine's animation set with `overrideSet`: a controller with the same
  // states, parameters and transitions and other clips. The machine starts over in its
  // entry state.
  void Load(std::shared_ptr<const Engine::AnimatorController> overrideSet);
  // Jumps to the state `hash` (short name or "Layer.State") on `layer` at `normalizedTime`
  // (0 the start, 1 the end) at the next evaluation.
  void Play(std::int32_t hash, int layer, int normalizedTime);

  // With `resetAll`, every trigger is cleared first.
  void SetTrigger(std::int32_t triggerHash, bool resetAll);
  void ResetAllTriggers();
  void ResetTrigger(std::int32_t hash);

  void Awake() override;

 protected:
  // Authored, required: the machine driven ("@:Animator" when on this node). Built in code
  // without it, the Animator on this node is taken when the component wakes.
  Engine::Animator* animator = nullptr;
};

}  // namespace Gameplay::Animations
