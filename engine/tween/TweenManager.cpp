// Creation, pooling and the per-frame pass of tweens and sequences. Playback (how a tween
// moves through its loops and how a sequence sweeps its timeline) is in TweenPlayback.cpp.
#include "engine/tween/TweenManager.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/tween/TweenRecord.h"

namespace Engine {

using detail::kNoTween;
using detail::TweenKind;
using detail::TweenProperty;
using detail::TweenRecord;

// --- pool ------------------------------------------------------------------------------------

TweenManager::TweenManager(Scene& scene) : _scene(scene), _life(detail::LifeTable::Acquire()) {
  // Up to 256 list entries and one chunk of free indices fit before either vector has to grow.
  _active.reserve(256);
  _free.reserve(kChunkSize);
}

// Ends the life id that handles carry, which is how they tell that the manager is gone. Tweens
// still running get neither OnComplete nor OnKill here.
TweenManager::~TweenManager() { detail::LifeTable::Release(_life); }

// The high bits pick the chunk and the low seven bits the slot: index 300 is chunk 2, slot 44.
// There is no bounds check, so the index must come from Allocate or have passed Resolve. Chunks
// are held by pointer, so a record keeps its address when _chunks grows.
TweenRecord& TweenManager::At(std::uint32_t index) const {
  return (*_chunks[index >> kChunkShift])[index & (kChunkSize - 1)];
}

// Returns null for an index beyond the pool, a free slot, or a slot reused since the generation
// was taken.
TweenRecord* TweenManager::Resolve(std::uint32_t index, std::uint32_t generation) const {
  if ((index >> kChunkShift) >= _chunks.size()) return nullptr;
  TweenRecord& record = At(index);
  return record.inUse && record.generation == generation ? &record : nullptr;
}

// The inverse of At, found by testing which chunk's address range holds the record. Slot 44 of
// chunk 2 gives 2 * 128 + 44 = 300; a record outside the pool gives kNoTween.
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
    // Room for every index in the pool, so the push_back in Free never has to allocate.
    _free.reserve(_chunks.size() * kChunkSize);
    // Pushed in descending order so that back() hands out the lowest index of the new chunk first.
    for (std::uint32_t i = kChunkSize; i-- > 0;) _free.push_back(base + i);
  }
  const std::uint32_t index = _free.back();
  _free.pop_back();
  TweenRecord& record = At(index);
  // The generation must survive the reset to defaults; otherwise handles to the slot's earlier
  // tweens could match again.
  const std::uint32_t generation = record.generation;
  record = TweenRecord();
  record.generation = generation;
  record.inUse = true;
  _active.push_back({index, generation});
  return index;
}

// Frees a sequence's children along with it, recursively. Entries in _active are not touched: they
// stop resolving once the generation changes, and Recycle drops them.
void TweenManager::Free(std::uint32_t index) {
  TweenRecord& record = At(index);
  for (std::uint32_t child = record.firstChild; child != kNoTween;) {
    const std::uint32_t next = At(child).next;
    Free(child);
    child = next;
  }
  record.inUse = false;
  // Makes all existing handles to this slot stale. On wrap-around 0 is skipped, because a default
  // handle carries generation 0.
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
  // A negative duration becomes 0, which GotoTime plays out in a single advance.
  record.duration = std::max(duration, 0.0f);
  // No delay is pending, so Step goes straight to Startup.
  record.delayDone = true;
  if (node) {
    record.node = Weak<Node>(node);
    // Tells a tween that never had a node from one whose node was destroyed; only the latter ends
    // early.
    record.hasNode = true;
  }
  return MakeHandle<Tween>(index);
}

// The target always sits in end.x, whatever the axis. Playback rewrites just the chosen component
// of the current position, so tweens on different axes of one node can run together.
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

// The getter is not called here but in Startup, and not at all if a start value was set by then.
// Without an owner, no node's destruction can end the tween.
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
  // Walks by index because callbacks run by Kill may append to _active and reallocate it. Killed
  // records stay in the list until Recycle, so positions do not shift.
  for (std::size_t i = 0; i < count; ++i) {
    TweenRecord* record = Resolve(_active[i].index, _active[i].generation);
    if (!record || record->killed || record->parent != kNoTween || record->kind != TweenKind::Property)
      continue;
    // Float tweens created with this node as owner match too, not just those that move it.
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
    // Killed records linger until the next Recycle, so they are filtered out here. Paused tweens
    // count.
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
    // A copy, since a callback inside Step may create a tween and reallocate _active.
    const Entry entry = _active[i];
    TweenRecord* record = Resolve(entry.index, entry.generation);
    // Nested tweens are skipped because their sequence advances them; stepping them here as well
    // would move them twice.
    if (!record || record->killed || record->paused || record->parent != kNoTween) continue;
    // The manager's timeScale applies to unscaled tweens too: at 0.5, a 0.016 s delta advances
    // either sort by 0.008 s.
    const float delta = (record->ignoreTimeScale ? unscaledDelta : scaledDelta) * timeScale;
    // With a zero delta nothing moves, not even delays or zero-length tweens.
    if (delta > 0.0f) Step(*record, delta);
  }
  _inPass = false;
  Recycle();
}

// Compacts the list in place, keeping creation order: A, killed B, C becomes A, C. It runs after
// the loop in Advance because a killed record's callbacks may still be executing during the pass,
// and Free destroys them.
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

// Callbacks are optional, so an empty one is skipped.
void TweenManager::Fire(TweenCallback& callback) {
  if (callback) callback();
}

}  // namespace Engine

namespace Engine::Tweens {
TweenManager& Of(Scene& scene) { return scene.GetOrAddSystem<TweenManager>(); }
}  // namespace Engine::Tweens
