/*
 * Turns a win or a loss into one call on the shared static service pointer, tested before use.
 */
#include "game/flow/AnalyticsManager.h"

#include "engine/services/Analytics.h"

namespace Managers {

void AnalyticsManager::Complete(int level) {
  if (s_service) s_service->LevelCompleted(level, 0);
}

void AnalyticsManager::Lose(int level, const Controllers::EnvironmentController::LoseInfo*) {
  if (s_service) s_service->LevelFailed(level, 0);
}

}  // namespace Managers
