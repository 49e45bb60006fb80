#pragma once
// Analytics that reports nowhere (headless runs that must leave no files behind).
#include "engine/services/Analytics.h"

namespace Engine::Services {

class NullAnalytics final : public Analytics {
 public:
  void LevelCompleted(int, int) override {}
  void LevelFailed(int, int) override {}
};

}  // namespace Engine::Services
