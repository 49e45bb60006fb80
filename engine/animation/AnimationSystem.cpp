/*
 * Holds the enabled animators in one array and advances each by the scaled or unscaled delta. An
 * animator stores its own index in _systemSlot, so Remove needs no search. During a pass Remove
 * only nulls the entry, which keeps the loop's indices valid, and Compact closes the gaps
 * afterwards.
 */
#include "engine/animation/AnimationSystem.h"

#include "engine/animation/Animator.h"
#include "engine/core/Time.h"

namespace Engine {

AnimationSystem::AnimationSystem(Scene&) { _animators.reserve(64); }

void AnimationSystem::RunStage(FrameStage) { Evaluate(Time::Delta(), Time::UnscaledDelta()); }

void AnimationSystem::Evaluate(float scaledDelta, float unscaledDelta) {
  _evaluating = true;
  const std::size_t count = _animators.size();
  // Indexing instead of iterators matters: Add may reallocate the array while an animator is being
  // evaluated.
  for (std::size_t i = 0; i < count; ++i) {
    Animator* animator = _animators[i];
    if (!animator) continue;
    animator->Evaluate(animator->updateMode == Animator::UpdateMode::UnscaledTime ? unscaledDelta
                                                                                  : scaledDelta);
  }
  _evaluating = false;
  if (_hasHoles) Compact();
}

int AnimationSystem::AnimatorCount() const {
  int count = 0;
  for (const Animator* animator : _animators) count += animator != nullptr;
  return count;
}

void AnimationSystem::Add(Animator& animator) {
  if (animator._systemSlot >= 0) return;
  animator._systemSlot = static_cast<int>(_animators.size());
  _animators.push_back(&animator);
}

void AnimationSystem::Remove(Animator& animator) {
  const int slot = animator._systemSlot;
  if (slot < 0) return;
  _animators[static_cast<std::size_t>(slot)] = nullptr;
  animator._systemSlot = -1;
  _hasHoles = true;
  if (!_evaluating) Compact();
}

// Closes gaps in place and keeps the order: [A, null, C] becomes [A, C] and C's slot goes from 2
// to 1. Writing never overtakes reading, as `kept` cannot pass the entry being read.
void AnimationSystem::Compact() {
  std::size_t kept = 0;
  for (Animator* animator : _animators) {
    if (!animator) continue;
    animator->_systemSlot = static_cast<int>(kept);
    _animators[kept++] = animator;
  }
  _animators.resize(kept);
  _hasHoles = false;
}

}  // namespace Engine
