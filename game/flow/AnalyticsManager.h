#pragma once
// The level reports to the publisher's analytics, made only by the result states: one when
// a level is won, one when it is lost, both with score 0.
//
// The service is handed over once at start-up with SetService (the executable passes its
// back end, tests a RecordingAnalytics); it is not owned and must outlive its use. Without a
// service (null, the default) reports are dropped.
#include "game/run/EnvironmentController.h"

namespace Engine::Services {
class Analytics;
}

namespace Managers {

class AnalyticsManager {
 public:
  AnalyticsManager() = delete;

  static void SetService(Engine::Services::Analytics* service) { s_service = service; }
  static Engine::Services::Analytics* Service() { return s_service; }

  // Level completed with `level` (the level just won, 1-based) and score 0.
  static void Complete(int level);
  // Level failed with `level` and score 0. What caught the robber (`info`, possibly null) is
  // not part of the report.
  static void Lose(int level, const Controllers::EnvironmentController::LoseInfo* info);

 private:
  static inline Engine::Services::Analytics* s_service = nullptr;
};

}  // namespace Managers
