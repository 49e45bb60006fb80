// Building sequences: children join a list sorted by start time (equal starts keep the order
// they were added in), and the sequence's timeline grows to cover them.
#include "engine/tween/Sequence.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenRecord.h"

namespace Engine {

using detail::kNoTween;
using detail::TweenKind;
using detail::TweenRecord;

// The duration is the current end of the timeline, intervals included. The 0 for a dead handle is
// never used, because Add resolves again and returns.
Sequence& Sequence::Append(const TweenHandle& tween) {
  const TweenRecord* self = Resolve();
  return Add(self ? self->duration : 0.0f, tween, "Append");
}

// lastInsertTime is the position before the tween's own delay. After a tween appended at 2 with a
// delay of 0.5, a joined one is placed at 2, not 2.5.
Sequence& Sequence::Join(const TweenHandle& tween) {
  const TweenRecord* self = Resolve();
  return Add(self ? self->lastInsertTime : 0.0f, tween, "Join");
}

Sequence& Sequence::Insert(float seconds, const TweenHandle& tween) {
  return Add(std::max(seconds, 0.0f), tween, "Insert");
}

// Checks run from the child's life onward, since the later ones read its record. A refused child
// is logged and leaves the sequence unchanged; a dead sequence is skipped silently.
Sequence& Sequence::Add(float at, const TweenHandle& tween, const char* how) {
  TweenRecord* self = ResolveForSetup(how);
  if (!self) return *this;
  TweenRecord* child = tween.Resolve();
  const char* problem = nullptr;
  if (!child || child->killed)
    problem = "the tween is no longer active";
  else if (tween._manager != _manager)
    problem = "the tween belongs to another scene";
  else if (child == self)
    problem = "a sequence cannot contain itself";
  else if (child->parent != kNoTween)
    problem = "the tween is already inside a sequence";
  else if (child->started)
    problem = "the tween has already started";
  if (problem) {
    Log::Warning(std::string("Sequence: ") + how + " ignored: " + problem);
    return *this;
  }
  _manager->AddToSequence(*self, at, *child, true);
  return *this;
}

Sequence& Sequence::AppendCallback(TweenCallback callback) {
  TweenRecord* self = ResolveForSetup("AppendCallback");
  if (self) _manager->AddCallback(*self, self->duration, std::move(callback));
  return *this;
}

Sequence& Sequence::InsertCallback(float seconds, TweenCallback callback) {
  TweenRecord* self = ResolveForSetup("InsertCallback");
  if (self) _manager->AddCallback(*self, std::max(seconds, 0.0f), std::move(callback));
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  // Adds no record and only moves the end: with a duration of 2, an interval of 0.5 makes the next
  // Append start at 2.5. Negative seconds count as 0.
  if (TweenRecord* self = ResolveForSetup("AppendInterval")) self->duration += std::max(seconds, 0.0f);
  return *this;
}

Tween Sequence::AsTween() const {
  Tween tween;
  // Copies just the handle part, which names the record, so both handles control the same
  // sequence.
  static_cast<TweenHandle&>(tween) = static_cast<const TweenHandle&>(*this);
  return tween;
}

// --- manager side ------------------------------------------------------------------------------

void TweenManager::AddToSequence(TweenRecord& sequence, float at, TweenRecord& child, bool setInsertTime) {
  const std::uint32_t sequenceIndex = IndexOf(sequence);
  const std::uint32_t childIndex = IndexOf(child);
  // Inside a sequence: the delay is an offset, endless loops play once, speed is a duration.
  if (child.Endless()) child.loops = 1;
  child.speedBased = false;
  // The delay moves into the start time and is then cleared, so it cannot count twice: position 2
  // with a delay of 0.5 starts at 2.5.
  child.startTime = at + child.delay;
  child.delay = 0.0f;
  child.delayDone = true;
  // From here on Add refuses this tween for another sequence, and ResolveForSetup rejects further
  // setup.
  child.parent = sequenceIndex;
  child.paused = false;

  // Insert after the last child that starts no later than this one.
  std::uint32_t after = sequence.lastChild;
  while (after != kNoTween && At(after).startTime > child.startTime) after = At(after).prev;
  // The walk goes back from the tail and stops at an equal start, which keeps ties in the order
  // added: a new start of 1 among 0, 1, 3 lands just before the 3. kNoTween here means the child
  // becomes the head.
  child.prev = after;
  child.next = after == kNoTween ? sequence.firstChild : At(after).next;
  if (child.prev != kNoTween)
    At(child.prev).next = childIndex;
  else
    sequence.firstChild = childIndex;
  if (child.next != kNoTween)
    At(child.next).prev = childIndex;
  else
    sequence.lastChild = childIndex;

  // The end only moves later, so a short child inserted early changes nothing. Endless loops had
  // to be cut to one above before Span is read.
  sequence.duration = std::max(sequence.duration, child.startTime + child.Span());
  // Callbacks pass false, so a Join after one still lines up with the last tween added.
  if (setInsertTime) sequence.lastInsertTime = at;
}

// A callback becomes a child record of its own, sorted by start time among the tweens, with its
// action held in onComplete.
void TweenManager::AddCallback(TweenRecord& sequence, float at, TweenCallback&& callback) {
  const std::uint32_t sequenceIndex = IndexOf(sequence);
  const std::uint32_t index = Allocate();
  TweenRecord& record = At(index);
  record.kind = TweenKind::Callback;
  record.onComplete = std::move(callback);
  record.started = true;
  // Allocate may have added a chunk; `sequence` stays valid (chunks never move).
  AddToSequence(At(sequenceIndex), at, record, false);
}

}  // namespace Engine
