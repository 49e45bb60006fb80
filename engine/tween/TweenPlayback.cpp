// How tweens and sequences play.
//
// Time model: a tween's `elapsed` runs from 0 to duration × loops (unbounded when endless).
// Loop ("leg") k covers [k·D, (k+1)·D]; a yoyo's odd legs run backwards. A sequence maps each
// leg onto its timeline and sweeps its children over the part of the timeline the playhead
// crossed, in start order going forwards and in reverse order going backwards.
#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Rotation.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenRecord.h"

namespace Engine {

using detail::kNoTween;
using detail::TweenKind;
using detail::TweenProperty;
using detail::TweenRecord;

namespace {

// Endless tweens rebase their clock after this many loops, keeping the parity of the leg.
constexpr int kRebaseLegs = 2048;
// A frame never runs more loops than this on one tween (a tiny duration with a huge delta).
constexpr int kMaxLegsPerAdvance = 1024;

float WrapDegrees(float degrees) {
  degrees = std::fmod(degrees, 360.0f);
  if (degrees > 180.0f) degrees -= 360.0f;
  if (degrees < -180.0f) degrees += 360.0f;
  return degrees;
}

// The leg that contains `time` and the seconds into it; a time on a boundary belongs to the
// end of the earlier leg.
void LegAt(const TweenRecord& record, float time, int& leg, float& position) {
  const float duration = record.duration;
  if (duration <= 0.0f) {
    leg = std::max(record.completedLegs - 1, 0);
    position = 0.0f;
    return;
  }
  if (time <= 0.0f) {
    leg = 0;
    position = 0.0f;
    return;
  }
  if (!record.Endless() && time >= record.Span()) {
    leg = record.loops - 1;
    position = duration;  // exactly: callbacks at the very end must be reached
    return;
  }
  leg = static_cast<int>(std::ceil(time / duration)) - 1;
  position = std::clamp(time - static_cast<float>(leg) * duration, 0.0f, duration);
}

}  // namespace

void TweenManager::Step(TweenRecord& record, float delta) {
  if (!record.delayDone) {
    record.delayElapsed += delta;
    if (record.delayElapsed < record.delay) return;
    delta = record.delayElapsed - record.delay;  // the rest of the frame goes to the tween
    record.delayDone = true;
  }
  if (!record.started && !Startup(record)) return;
  if (record.hasNode && !record.node) {
    record.killed = true;  // the target is gone: end quietly
    return;
  }

  const int legsBefore = record.completedLegs;
  GotoTime(record, record.elapsed + delta);
  if (record.killed) return;  // a nested callback killed the sequence

  Fire(record.onUpdate);
  for (int leg = legsBefore; leg < record.completedLegs && !record.killed; ++leg) Fire(record.onStepComplete);
  if (record.killed) return;

  if (!record.Endless() && record.completedLegs >= record.loops) {
    record.killed = true;
    Fire(record.onComplete);
    Fire(record.onKill);
    return;
  }
  if (record.Endless() && record.completedLegs > 2 * kRebaseLegs && record.duration > 0.0f) {
    record.completedLegs -= kRebaseLegs;
    record.elapsed -= static_cast<float>(kRebaseLegs) * record.duration;
  }
}

bool TweenManager::Startup(TweenRecord& record) {
  record.started = true;
  if (record.kind != TweenKind::Property) return true;
  Node* node = record.node.Get();
  if (record.hasNode && !node) {
    record.killed = true;
    return false;
  }
  float distance = 0.0f;
  const int axis = record.axis;
  switch (record.property) {
    case TweenProperty::Float:
      if (!record.hasFrom) record.start.x = record.getter ? record.getter() : 0.0f;
      record.change.x = record.end.x - record.start.x;
      distance = std::abs(record.change.x);
      break;
    case TweenProperty::PositionAxis:
    case TweenProperty::LocalPositionAxis:
      if (!record.hasFrom)
        record.start.x =
            (record.property == TweenProperty::PositionAxis ? node->Position() : node->LocalPosition())[axis];
      record.change.x = record.end.x - record.start.x;
      distance = std::abs(record.change.x);
      break;
    case TweenProperty::Position:
    case TweenProperty::LocalPosition:
    case TweenProperty::LocalScale:
      if (!record.hasFrom)
        record.start = record.property == TweenProperty::Position        ? node->Position()
                       : record.property == TweenProperty::LocalPosition ? node->LocalPosition()
                                                                         : node->LocalScale();
      record.change = record.end - record.start;
      distance = glm::length(record.change);
      break;
    case TweenProperty::Rotation:
    case TweenProperty::LocalRotation:
      if (!record.hasFrom)
        record.start =
            record.property == TweenProperty::Rotation ? node->EulerAngles() : node->LocalEulerAngles();
      for (int i = 0; i < 3; ++i) record.change[i] = WrapDegrees(record.end[i] - record.start[i]);
      distance = glm::length(record.change);
      break;
  }
  if (record.speedBased && record.parent == kNoTween) {
    const float speed = record.duration;
    if (speed <= 0.0f) Log::Warning("Tween: speed-based tween with a speed <= 0 completes at once");
    record.duration = speed > 0.0f ? distance / speed : 0.0f;
  }
  return true;
}

void TweenManager::GotoTime(TweenRecord& record, float time) {
  const float duration = record.duration;
  if (!record.Endless()) time = std::min(time, record.Span());
  time = std::max(time, 0.0f);
  const float before = record.elapsed;
  record.elapsed = time;

  if (duration <= 0.0f) {
    // A zero-length tween plays all its loops at once (endless: one loop per advance).
    record.completedLegs = record.Endless() ? record.completedLegs + 1 : record.loops;
    if (record.kind == TweenKind::Sequence) {
      SweepTimeline(record, 0.0f, 0.0f, true);
    } else if (record.kind == TweenKind::Property) {
      ApplyProperty(record, record.Endless() ? 0 : record.loops - 1, 1.0f);
    }
    return;
  }

  int legBefore, legAfter;
  float posBefore, posAfter;
  LegAt(record, before, legBefore, posBefore);
  LegAt(record, time, legAfter, posAfter);
  if (!record.Endless() && time >= record.Span()) {
    record.completedLegs = record.loops;
  } else {
    const int whole = static_cast<int>(std::floor(time / duration));
    record.completedLegs = time >= before ? std::max(record.completedLegs, whole) : whole;
  }

  if (record.kind == TweenKind::Property) {
    ApplyProperty(record, legAfter, posAfter / duration);
    return;
  }
  if (record.kind != TweenKind::Sequence) return;

  if (legBefore == legAfter) {
    SweepLeg(record, legBefore, posBefore, posAfter);
  } else if (legAfter > legBefore) {
    SweepLeg(record, legBefore, posBefore, duration);
    const int last = std::min(legAfter, legBefore + kMaxLegsPerAdvance);
    for (int leg = legBefore + 1; leg < last && !record.killed; ++leg) SweepLeg(record, leg, 0.0f, duration);
    if (!record.killed) SweepLeg(record, legAfter, 0.0f, posAfter);
  } else {
    // Backwards (a yoyo parent playing this sequence in reverse).
    SweepLeg(record, legBefore, posBefore, 0.0f);
    const int first = std::max(legAfter, legBefore - kMaxLegsPerAdvance);
    for (int leg = legBefore - 1; leg > first && !record.killed; --leg) SweepLeg(record, leg, duration, 0.0f);
    if (!record.killed) SweepLeg(record, legAfter, duration, posAfter);
  }
}

void TweenManager::SweepLeg(TweenRecord& sequence, int leg, float from, float to) {
  const float duration = sequence.duration;
  const bool reversed = sequence.loopType == LoopType::Yoyo && (leg & 1);
  auto timeline = [&](float position) {
    const float fraction = position / duration;
    return duration * EvaluateEase(sequence.ease, reversed ? 1.0f - fraction : fraction, sequence.overshoot,
                                   sequence.period);
  };
  // A leg's start is included the first time, and when a restart jumps the playhead back;
  // after a yoyo turn the playhead continues from where the last leg ended.
  const bool restart = from == 0.0f && to > 0.0f && leg > 0 && sequence.loopType == LoopType::Restart;
  SweepTimeline(sequence, timeline(from), timeline(to), !sequence.swept || restart);
}

void TweenManager::SweepTimeline(TweenRecord& sequence, float from, float to, bool inclusive) {
  sequence.swept = true;
  if (from == to && !inclusive) return;
  const bool forward = to >= from;
  std::uint32_t index = forward ? sequence.firstChild : sequence.lastChild;
  while (index != kNoTween && !sequence.killed) {
    TweenRecord& child = At(index);
    index = forward ? child.next : child.prev;
    const float childStart = child.startTime;
    const float childEnd = childStart + child.Span();
    if (forward) {
      if (childStart > to) break;  // sorted by start: the rest start later
      if (inclusive ? childEnd < from : childEnd <= from) continue;
    } else {
      if (childStart >= from || childEnd < to) continue;
    }
    if (child.kind == TweenKind::Callback) {
      Fire(child.onComplete);
      continue;
    }
    if (!child.started) {
      if (!forward || !Startup(child)) continue;
    }
    if (child.hasNode && !child.node) continue;  // its target is gone: it stays silent
    GotoTime(child, std::clamp(to - childStart, 0.0f, child.Span()));
    Fire(child.onUpdate);
    const bool crossedEnd = forward && (inclusive ? childEnd >= from : childEnd > from) && childEnd <= to;
    if (crossedEnd && !sequence.killed) Fire(child.onComplete);
  }
}

void TweenManager::ApplyProperty(TweenRecord& record, int leg, float fraction) {
  Node* node = record.node.Get();
  if (record.hasNode && !node) return;
  if (record.loopType == LoopType::Yoyo && (leg & 1)) fraction = 1.0f - fraction;
  const float eased = EvaluateEase(record.ease, fraction, record.overshoot, record.period);
  const glm::vec3 value = record.start + record.change * eased;
  switch (record.property) {
    case TweenProperty::Float:
      if (record.setter) record.setter(value.x);
      break;
    case TweenProperty::PositionAxis: {
      glm::vec3 position = node->Position();
      position[record.axis] = value.x;
      node->SetPosition(position);
      break;
    }
    case TweenProperty::LocalPositionAxis: {
      glm::vec3 position = node->LocalPosition();
      position[record.axis] = value.x;
      node->SetLocalPosition(position);
      break;
    }
    case TweenProperty::Position:
      node->SetPosition(value);
      break;
    case TweenProperty::LocalPosition:
      node->SetLocalPosition(value);
      break;
    case TweenProperty::Rotation:
      node->SetEulerAngles(value);
      break;
    case TweenProperty::LocalRotation:
      node->SetLocalEulerAngles(value);
      break;
    case TweenProperty::LocalScale:
      node->SetLocalScale(value);
      break;
  }
}

void TweenManager::Kill(TweenRecord& record, bool complete) {
  if (record.killed || record.finishing) return;
  record.finishing = true;  // a Kill from a callback below is a no-op
  bool completed = false;
  if (complete && !record.Endless() && (record.started || Startup(record)) &&
      !(record.hasNode && !record.node)) {
    record.delayDone = true;
    GotoTime(record, record.Span());
    completed = true;
  }
  record.killed = true;
  if (completed) {
    Fire(record.onUpdate);
    Fire(record.onComplete);
  }
  Fire(record.onKill);
  // Outside the pass nothing walks the list: the record is recycled at the next pass.
}

}  // namespace Engine
