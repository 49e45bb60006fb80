// Creation, the per-frame pass and playback of tweens and sequences.
//
// Time model: a tween's `elapsed` runs from 0 to duration × loops (unbounded when endless).
// Loop ("leg") k covers [k·D, (k+1)·D]; a yoyo's odd legs run backwards. A sequence maps each
// leg onto its timeline and sweeps its children over the part of the timeline the playhead
// crossed, in start order going forwards and in reverse order going backwards.
#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Rotation.h"
#include "engine/core/Time.h"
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

// --- pool ------------------------------------------------------------------------------------

TweenManager::TweenManager(Scene& scene) : _scene(scene), _life(detail::LifeTable::Acquire()) {
  _active.reserve(256);
  _free.reserve(kChunkSize);
}

TweenManager::~TweenManager() { detail::LifeTable::Release(_life); }

TweenRecord& TweenManager::At(std::uint32_t index) const {
  return (*_chunks[index >> kChunkShift])[index & (kChunkSize - 1)];
}

TweenRecord* TweenManager::Resolve(std::uint32_t index, std::uint32_t generation) const {
  if ((index >> kChunkShift) >= _chunks.size()) return nullptr;
  TweenRecord& record = At(index);
  return record.inUse && record.generation == generation ? &record : nullptr;
}

std::uint32_t TweenManager::IndexOf(const TweenRecord& record) const {
  for (std::uint32_t chunk = 0; chunk < _chunks.size(); ++chunk) {
    const TweenRecord* first = _chunks[chunk]->data();
    if (&record >= first && &record < first + kChunkSize)
      return (chunk << kChunkShift) + static_cast<std::uint32_t>(&record - first);
  }
  return kNoTween;
}

template <typename Handle>
Handle TweenManager::MakeHandle(std::uint32_t index) const {
  Handle handle;
  handle._manager = const_cast<TweenManager*>(this);
  handle._managerLife = _life;
  handle._index = index;
  handle._generation = At(index).generation;
  return handle;
}

std::uint32_t TweenManager::Allocate() {
  if (_free.empty()) {
    const auto base = static_cast<std::uint32_t>(_chunks.size() * kChunkSize);
    _chunks.push_back(std::make_unique<Chunk>());
    _free.reserve(_chunks.size() * kChunkSize);
    for (std::uint32_t i = kChunkSize; i-- > 0;) _free.push_back(base + i);
  }
  const std::uint32_t index = _free.back();
  _free.pop_back();
  TweenRecord& record = At(index);
  const std::uint32_t generation = record.generation;
  record = TweenRecord();
  record.generation = generation;
  record.inUse = true;
  _active.push_back({index, generation});
  return index;
}

void TweenManager::Free(std::uint32_t index) {
  TweenRecord& record = At(index);
  for (std::uint32_t child = record.firstChild; child != kNoTween;) {
    const std::uint32_t next = At(child).next;
    Free(child);
    child = next;
  }
  record.inUse = false;
  if (++record.generation == 0) record.generation = 1;
  // Captured state (and any heap-held capture) goes now, not when the slot is reused.
  record.getter.Reset();
  record.setter.Reset();
  record.onUpdate.Reset();
  record.onComplete.Reset();
  record.onStepComplete.Reset();
  record.onKill.Reset();
  record.node.Reset();
  record.firstChild = record.lastChild = kNoTween;
  _free.push_back(index);
}

// --- creation ----------------------------------------------------------------------------------

Tween TweenManager::MakeProperty(TweenProperty property, Node* node, int axis, const glm::vec3& end,
                                 float duration) {
  const std::uint32_t index = Allocate();
  TweenRecord& record = At(index);
  record.kind = TweenKind::Property;
  record.property = property;
  record.axis = static_cast<std::uint8_t>(axis);
  record.end = end;
  record.duration = std::max(duration, 0.0f);
  record.delayDone = true;
  if (node) {
    record.node = Weak<Node>(node);
    record.hasNode = true;
  }
  return MakeHandle<Tween>(index);
}

Tween TweenManager::MoveAxis(Node& node, int axis, float end, float duration, bool local) {
  return MakeProperty(local ? TweenProperty::LocalPositionAxis : TweenProperty::PositionAxis, &node, axis,
                      glm::vec3(end, 0.0f, 0.0f), duration);
}
Tween TweenManager::Move(Node& node, const glm::vec3& end, float duration) {
  return MakeProperty(TweenProperty::Position, &node, 0, end, duration);
}
Tween TweenManager::LocalMove(Node& node, const glm::vec3& end, float duration) {
  return MakeProperty(TweenProperty::LocalPosition, &node, 0, end, duration);
}
Tween TweenManager::Rotate(Node& node, const glm::vec3& endDegrees, float duration) {
  return MakeProperty(TweenProperty::Rotation, &node, 0, endDegrees, duration);
}
Tween TweenManager::LocalRotate(Node& node, const glm::vec3& endDegrees, float duration) {
  return MakeProperty(TweenProperty::LocalRotation, &node, 0, endDegrees, duration);
}
Tween TweenManager::LocalScale(Node& node, const glm::vec3& end, float duration) {
  return MakeProperty(TweenProperty::LocalScale, &node, 0, end, duration);
}

Tween TweenManager::To(FloatGetter getter, FloatSetter setter, float end, float duration, Node* owner) {
  Tween tween = MakeProperty(TweenProperty::Float, owner, 0, glm::vec3(end, 0.0f, 0.0f), duration);
  TweenRecord& record = At(tween._index);
  record.getter = std::move(getter);
  record.setter = std::move(setter);
  return tween;
}

Sequence TweenManager::CreateSequence() {
  const std::uint32_t index = Allocate();
  TweenRecord& record = At(index);
  record.kind = TweenKind::Sequence;
  record.ease = Ease::Linear;
  record.delayDone = true;
  return MakeHandle<Sequence>(index);
}

// --- queries and bulk kills ------------------------------------------------------------------

int TweenManager::KillAll(const Node& node, bool complete) {
  int killed = 0;
  // Completing may create tweens (callbacks); those are not part of this kill.
  const std::size_t count = _active.size();
  for (std::size_t i = 0; i < count; ++i) {
    TweenRecord* record = Resolve(_active[i].index, _active[i].generation);
    if (!record || record->killed || record->parent != kNoTween || record->kind != TweenKind::Property)
      continue;
    if (!record->hasNode || record->node.Get() != &node) continue;
    Kill(*record, complete);
    ++killed;
  }
  return killed;
}

int TweenManager::KillAll(bool complete) {
  int killed = 0;
  const std::size_t count = _active.size();
  for (std::size_t i = 0; i < count; ++i) {
    TweenRecord* record = Resolve(_active[i].index, _active[i].generation);
    if (!record || record->killed || record->parent != kNoTween) continue;
    Kill(*record, complete);
    ++killed;
  }
  return killed;
}

int TweenManager::ActiveCount() const {
  int count = 0;
  for (const Entry& entry : _active) {
    const TweenRecord* record = Resolve(entry.index, entry.generation);
    if (record && !record->killed && record->parent == kNoTween) ++count;
  }
  return count;
}

// --- the pass ----------------------------------------------------------------------------------

void TweenManager::RunStage(FrameStage) { Advance(Time::Delta(), Time::UnscaledDelta()); }

void TweenManager::Advance(float scaledDelta, float unscaledDelta) {
  _inPass = true;
  // Tweens created by callbacks during the pass wait for the next one.
  const std::size_t count = _active.size();
  for (std::size_t i = 0; i < count; ++i) {
    const Entry entry = _active[i];
    TweenRecord* record = Resolve(entry.index, entry.generation);
    if (!record || record->killed || record->paused || record->parent != kNoTween) continue;
    const float delta = (record->ignoreTimeScale ? unscaledDelta : scaledDelta) * timeScale;
    if (delta > 0.0f) Step(*record, delta);
  }
  _inPass = false;
  Recycle();
}

void TweenManager::Recycle() {
  std::size_t kept = 0;
  for (const Entry& entry : _active) {
    TweenRecord* record = Resolve(entry.index, entry.generation);
    if (!record) continue;
    if (record->killed && record->parent == kNoTween) {
      Free(entry.index);
      continue;
    }
    if (record->parent != kNoTween) continue;  // its sequence drives (and frees) it
    _active[kept++] = entry;
  }
  _active.resize(kept);
}

void TweenManager::Fire(TweenCallback& callback) {
  if (callback) callback();
}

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

namespace Engine::Tweens {
TweenManager& Of(Scene& scene) { return scene.GetOrAddSystem<TweenManager>(); }
}  // namespace Engine::Tweens
