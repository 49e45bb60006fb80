#pragma once
// Runs the routines of one scene: starts them synchronously, resumes them in the frame's
// routine phase (first in, first out) and stops them by handle or with their owner.
#include <cstdint>
#include <vector>

#include "engine/loop/Routine.h"

namespace Engine {

class Component;
class Node;

struct RoutineHandle {
  std::uint64_t id = 0;
  bool IsValid() const { return id != 0; }
  bool operator==(const RoutineHandle&) const = default;
};

class RoutineScheduler {
 public:
  RoutineScheduler() = default;
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  // Runs `routine` up to its first wait. A routine that ends at once gets a handle that
  // IsRunning() reports as finished.
  RoutineHandle Start(Component& owner, Routine routine);
  // Harmless for finished or unknown handles. A routine may stop itself.
  void Stop(RoutineHandle handle);
  void StopAllOf(const Component& owner);
  void StopAllOf(const Node& node);
  bool IsRunning(RoutineHandle handle) const;
  std::size_t RunningCount() const;

  // The frame's routine phase: resumes every routine whose wait is over.
  void ResumeDue();
  // Ends every routine without resuming it (scene teardown).
  void Clear();

 private:
  struct Entry {
    std::uint64_t id = 0;
    Component* owner = nullptr;
    Node* node = nullptr;
    Routine::Handle root;
    bool stopRequested = false;
    bool executing = false;  // its body is on the call stack
  };

  bool IsDue(const RoutineWait& wait) const;
  // Resumes the chain; returns false when the entry is over (finished or stopped meanwhile).
  bool RunStep(std::size_t index);
  void RequestStop(Entry& entry);
  void End(Entry& entry);
  void Compact();

  std::vector<Entry> _entries;
  std::uint64_t _nextId = 0;
  int _running = 0;  // > 0 while a routine body executes
  bool _resuming = false;
  bool _hasEnded = false;
};

}  // namespace Engine
