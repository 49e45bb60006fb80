#pragma once
// Evaluates every enabled animator of the scene once per frame in FrameStage::Animation
// (after routines, before LateUpdate), in the order they were enabled. Animators enabled
// during the pass are first evaluated in the next one.
#include <cstdint>
#include <vector>

#include "engine/core/Scene.h"

namespace Engine {

class Animator;

class AnimationSystem final : public SceneSystem {
 public:
  static constexpr std::uint32_t kStages = Scene::StageBit(FrameStage::Animation);

  explicit AnimationSystem(Scene& scene);
  void RunStage(FrameStage stage) override;
  // One pass with the given deltas (seconds); animators in unscaled mode take the second.
  void Evaluate(float scaledDelta, float unscaledDelta);
  int AnimatorCount() const;

 private:
  friend class Animator;
  void Add(Animator& animator);
  void Remove(Animator& animator);
  void Compact();

  std::vector<Animator*> _animators;  // null where one was removed during a pass
  bool _hasHoles = false;
  bool _evaluating = false;
};

}  // namespace Engine
