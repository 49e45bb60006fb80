// Handle operations: resolve the record through the generation check, then act on it.
#include "engine/tween/Tween.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenRecord.h"

namespace Engine {

using detail::TweenRecord;

// The life check must precede any use of _manager, which a handle can outlive. The generation then
// tells this tween from a later one in the same slot, so callers need only test for null.
TweenRecord* TweenHandle::Resolve() const {
  if (!_manager || !detail::LifeTable::IsAlive(_managerLife)) return nullptr;
  return _manager->Resolve(_index, _generation);
}

// A record that may still be configured: alive, and not yet started unless `what` can change
// a running tween.
TweenRecord* TweenHandle::ResolveForSetup(const char* what) const {
  TweenRecord* record = Resolve();
  if (!record || record->killed) return nullptr;
  // A nested or started tween gets a warning, while a dead one is dropped silently above.
  if (record->parent != detail::kNoTween || record->started) {
    Log::Warning(std::string("Tween: ") + what + " ignored on a tween that " +
                 (record->parent != detail::kNoTween ? "is inside a sequence" : "has already started"));
    return nullptr;
  }
  return record;
}

bool TweenHandle::IsActive() const {
  const TweenRecord* record = Resolve();
  return record && !record->killed;
}

bool TweenHandle::IsPlaying() const {
  const TweenRecord* record = Resolve();
  return record && !record->killed && !record->paused;
}

float TweenHandle::Duration(bool includeLoops) const {
  const TweenRecord* record = Resolve();
  if (!record) return 0.0f;
  // Until it starts, a speed-based tween has no settled duration, so 0 stands for "not known yet".
  if (record->speedBased && !record->started) return 0.0f;
  return includeLoops ? record->Span() : record->duration;
}

float TweenHandle::Elapsed() const {
  const TweenRecord* record = Resolve();
  return record ? record->elapsed : 0.0f;
}

void TweenHandle::Kill(bool complete) {
  TweenRecord* record = Resolve();
  // A tween already marked killed is not passed to the manager again, so repeating Kill on it is
  // harmless.
  if (!record || record->killed) return;
  if (record->parent != detail::kNoTween) {
    Log::Warning("Tween: Kill ignored on a tween inside a sequence; kill the sequence");
    return;
  }
  _manager->Kill(*record, complete);
}

void TweenHandle::Pause() {
  if (TweenRecord* record = Resolve()) record->paused = true;
}

void TweenHandle::Play() {
  if (TweenRecord* record = Resolve()) record->paused = false;
}

// Uses Resolve, not ResolveForSetup, so the ease can change on a running or nested tween. A period
// of 0 is stored as it is and becomes the default in EvaluateEase.
void TweenHandle::ApplyEase(Ease ease, float overshoot, float period) const {
  TweenRecord* record = Resolve();
  if (!record || record->killed) return;
  record->ease = ease;
  record->overshoot = overshoot;
  record->period = period;
}

void TweenHandle::ApplyDelay(float seconds) const {
  if (TweenRecord* record = ResolveForSetup("SetDelay")) {
    record->delay = std::max(seconds, 0.0f);
    // Kept in step with the delay: zero or negative seconds leave nothing to wait for, and a
    // positive delay set later makes the wait pending again.
    record->delayDone = record->delay <= 0.0f;
  }
}

void TweenHandle::ApplyLoops(int count, LoopType type) const {
  if (TweenRecord* record = ResolveForSetup("SetLoops")) {
    // Every negative count becomes -1 and 0 becomes 1, so -5 is stored as -1 and 3 stays 3; no
    // record gets a count of 0 from here.
    record->loops = count < 0 ? -1 : std::max(count, 1);
    record->loopType = type;
  }
}

void TweenHandle::ApplySpeedBased(bool speedBased) const {
  if (TweenRecord* record = ResolveForSetup("SetSpeedBased")) {
    if (record->kind != detail::TweenKind::Property) {
      Log::Warning("Tween: SetSpeedBased ignored on a sequence");
      return;
    }
    record->speedBased = speedBased;
  }
}

void TweenHandle::ApplyIgnoreTimeScale(bool ignore) const {
  TweenRecord* record = Resolve();
  // Allowed at any time before the kill, unlike delay, loops and speed, which are fixed once the
  // tween starts or joins a sequence.
  if (record && !record->killed) record->ignoreTimeScale = ignore;
}

void TweenHandle::ApplyCallback(int which, TweenCallback&& callback) const {
  TweenRecord* record = Resolve();
  if (!record || record->killed) return;
  // The order here defines `which`: 0 is onUpdate, 1 onComplete, 2 onStepComplete and 3 onKill.
  // The index is not checked, so callers must stay within 0 to 3, and reordering the array means
  // changing them too. A new callback replaces the one in its slot.
  TweenCallback* slots[] = {&record->onUpdate, &record->onComplete, &record->onStepComplete, &record->onKill};
  *slots[which] = std::move(callback);
}

Tween& Tween::From(const glm::vec3& value) {
  TweenRecord* record = ResolveForSetup("From");
  if (!record) return *this;
  // Only a Property tween has a value to start from; other kinds return without a warning and stay
  // unchanged.
  if (record->kind != detail::TweenKind::Property) return *this;
  record->hasFrom = true;
  record->from = value;
  // Written at once, so the target shows its start value before the first advance.
  record->start = value;
  // With no change to add, the call below writes `value` itself and not a point on the way to the
  // end.
  record->change = glm::vec3(0.0f);
  _manager->ApplyProperty(*record, 0, 0.0f);
  return *this;
}

}  // namespace Engine
