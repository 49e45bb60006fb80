/*
 * Forwards trigger, jump and length requests to one Animator, either the authored one or the one
 * Awake finds on the same node. The pointer is checked on each call, so without an Animator
 * requests are dropped and Length gives 0.
 */
#include "game/character/animation/AnimationController.h"

#include <string>
#include <utility>

#include "engine/animation/Animator.h"
#include "engine/assets/FieldReader.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"

namespace Gameplay::Animations {

void AnimationController::ReadFields(Engine::Assets::FieldReader& fields) {
  fields.Require("animator", animator);
}

void AnimationController::Awake() {
  // An authored animator wins; the node is searched only when the field was left null.
  if (!animator) animator = Get<Engine::Animator>();
  if (!animator)
    Engine::Log::Error("AnimationController on \"" + GetNode().Name() +
                       "\": no animator; nothing will animate");
}

// While a cross-fade runs, this still measures the state being left.
float AnimationController::Length() const {
  return animator ? animator->GetCurrentStateInfo(0).length : 0.0f;
}

void AnimationController::Load(std::shared_ptr<const Engine::AnimatorController> overrideSet) {
  if (animator) animator->SetController(std::move(overrideSet));
}

// The whole-number time can name the start (0) or the end (1) of a state, but no point between
// them.
void AnimationController::Play(std::int32_t hash, int layer, int normalizedTime) {
  if (animator) animator->Play(hash, layer, static_cast<float>(normalizedTime));
}

void AnimationController::SetTrigger(std::int32_t triggerHash, bool resetAll) {
  if (!animator) return;
  if (resetAll) animator->ResetAllTriggers();
  animator->SetTrigger(triggerHash);
}

void AnimationController::ResetAllTriggers() {
  if (animator) animator->ResetAllTriggers();
}

void AnimationController::ResetTrigger(std::int32_t hash) {
  if (animator) animator->ResetTrigger(hash);
}

}  // namespace Gameplay::Animations
