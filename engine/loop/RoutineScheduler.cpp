/*
 * Owns the frames of started routines and resumes them when their waits end. Start and ResumeDue
 * both go through RunStep, which resumes the innermost coroutine and ends the entry if the chain
 * finished or was asked to stop. Routine bodies can call back into the scheduler, so an ended
 * entry just gets id 0 and keeps its slot until Compact, which leaves the indices held by running
 * loops valid.
 */
#include "engine/loop/RoutineScheduler.h"

#include "engine/core/Node.h"
#include "engine/core/Time.h"

namespace Engine {

RoutineScheduler::~RoutineScheduler() { Clear(); }

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine) {
  if (!routine.IsValid()) return {};
  // Removes entries stopped between phases. Inside a body or a resume pass this would shift the
  // indices that RunStep and ResumeDue still use.
  if (_hasEnded && _running == 0 && !_resuming) Compact();
  Entry entry;
  entry.id = ++_nextId;
  entry.owner = &owner;
  entry.node = &owner.GetNode();
  entry.root = routine.Release();
  // No wait has been recorded yet, so the first resume targets the root itself, suspended at its
  // start.
  entry.root.promise().ownWait.leaf = entry.root;
  entry.node->_routineCount++;
  _entries.push_back(entry);
  const RoutineHandle handle{entry.id};
  RunStep(_entries.size() - 1);
  return handle;
}

bool RoutineScheduler::RunStep(std::size_t index) {
  Entry& entry = _entries[index];
  entry.executing = true;
  RoutineWait& wait = entry.root.promise().ownWait;
  std::coroutine_handle<> leaf = wait.leaf;  // not const: older libc++ resumes only mutable handles
  wait.kind = RoutineWait::Kind::None;
  ++_running;
  leaf.resume();  // may start other routines: `entry` may dangle from here on
  --_running;
  Entry& after = _entries[index];
  after.executing = false;
  if (after.root.done() || after.stopRequested) {
    End(after);
    return false;
  }
  return true;
}

void RoutineScheduler::End(Entry& entry) {
  // Destroying the root frame also destroys the locals and awaited routines it holds, so nested
  // frames go with it.
  if (entry.root) entry.root.destroy();
  entry.root = {};
  entry.node->_routineCount--;
  entry.id = 0;
  _hasEnded = true;  // compacted later, when no loop walks the entries
}

void RoutineScheduler::RequestStop(Entry& entry) {
  if (entry.id == 0) return;
  // A coroutine may be destroyed only while suspended, so a running one is flagged and RunStep
  // ends it after resume returns.
  if (entry.executing) {
    entry.stopRequested = true;  // ends when its body next suspends
    return;
  }
  End(entry);
}

void RoutineScheduler::Stop(RoutineHandle handle) {
  if (!handle.IsValid()) return;
  for (auto& entry : _entries)
    if (entry.id == handle.id) {
      RequestStop(entry);
      return;
    }
}

void RoutineScheduler::StopAllOf(const Component& owner) {
  // The per-node count avoids scanning the entries when nothing runs on the node.
  if (owner.GetNode()._routineCount == 0) return;
  for (std::size_t i = 0; i < _entries.size(); ++i)
    if (_entries[i].id != 0 && _entries[i].owner == &owner) RequestStop(_entries[i]);
}

void RoutineScheduler::StopAllOf(const Node& node) {
  if (node._routineCount == 0) return;
  for (std::size_t i = 0; i < _entries.size(); ++i)
    if (_entries[i].id != 0 && _entries[i].node == &node) RequestStop(_entries[i]);
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
  if (!handle.IsValid()) return false;
  for (const auto& entry : _entries)
    if (entry.id == handle.id) return !entry.stopRequested;
  return false;
}

std::size_t RoutineScheduler::RunningCount() const {
  std::size_t count = 0;
  for (const auto& entry : _entries)
    if (entry.id != 0 && !entry.stopRequested) ++count;
  return count;
}

bool RoutineScheduler::IsDue(const RoutineWait& wait) const {
  if (Time::FrameCount() <= wait.frame) return false;  // never in the frame of the wait
  switch (wait.kind) {
    case RoutineWait::Kind::NextFrame: return true;
    // A wait of 0.1 with frames of 0.03 ends on the fourth frame, at 0.12. A duration of zero or
    // less ends on the next frame.
    case RoutineWait::Kind::Seconds: return Time::FrameTime() - wait.start >= wait.duration;
    case RoutineWait::Kind::RealSeconds: return Time::UnscaledNow() - wait.start >= wait.duration;
    case RoutineWait::Kind::None: return false;
  }
  return false;
}

void RoutineScheduler::ResumeDue() {
  // Between two steps _running is 0, so this flag is what keeps Start from compacting during the
  // pass.
  _resuming = true;
  // Routines started during this phase wait for the next one.
  const std::size_t count = _entries.size();
  for (std::size_t i = 0; i < count; ++i) {
    Entry& entry = _entries[i];
    if (entry.id == 0 || entry.executing) continue;
    if (IsDue(entry.root.promise().ownWait)) RunStep(i);
  }
  _resuming = false;
  if (_hasEnded && _running == 0) Compact();
}

void RoutineScheduler::Compact() {
  // Survivors keep their relative order, and with it the order of resumption: ids 1, 0, 3 become
  // 1, 3.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < _entries.size(); ++i)
    if (_entries[i].id != 0) _entries[kept++] = _entries[i];
  _entries.resize(kept);
  _hasEnded = false;
}

// No routine body may be executing here, as the frames are destroyed without that check. The nodes
// must still exist, because their counts are lowered.
void RoutineScheduler::Clear() {
  for (auto& entry : _entries)
    if (entry.id != 0) {
      if (entry.root) entry.root.destroy();
      entry.node->_routineCount--;
    }
  _entries.clear();
  _hasEnded = false;
}

}  // namespace Engine
