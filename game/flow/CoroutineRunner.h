#pragma once
// Runs the timed sequences of plain objects, which have no frame callbacks of their own. It
// lives for the whole scene, so a sequence started here is never cut short by a deactivation
// and always runs to its end (unless stopped through Stop).
#include "engine/core/Component.h"
#include "engine/loop/Routine.h"

namespace Others {

class CoroutineRunner : public Engine::Component {
 public:
  // Set when the runner is created (Awake); null once it is destroyed.
  static CoroutineRunner* Instance() { return s_instance; }

  Engine::RoutineHandle Run(Engine::Routine routine) { return StartRoutine(std::move(routine)); }
  void Stop(Engine::RoutineHandle handle) { StopRoutine(handle); }
  bool IsRunning(Engine::RoutineHandle handle) const;

  void Awake() override { s_instance = this; }
  void OnDestroy() override {
    if (s_instance == this) s_instance = nullptr;
  }

 private:
  static CoroutineRunner* s_instance;
};

}  // namespace Others
