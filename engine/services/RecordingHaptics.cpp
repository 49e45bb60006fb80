/*
 * Impacts and notifications share one list, each call filling only its own optional, and the
 * counts scan that list.
 */
#include "engine/services/RecordingHaptics.h"

#include <algorithm>

namespace Engine::Services {

void RecordingHaptics::Impact(ImpactStyle style) { _calls.push_back({style, std::nullopt}); }

void RecordingHaptics::Notification(NotificationType type) { _calls.push_back({std::nullopt, type}); }

int RecordingHaptics::ImpactCount(ImpactStyle style) const {
  // An empty optional never equals a style, so notifications are not counted as Light.
  return int(std::count_if(_calls.begin(), _calls.end(), [&](const Call& c) { return c.impact == style; }));
}

int RecordingHaptics::NotificationCount(NotificationType type) const {
  return int(
      std::count_if(_calls.begin(), _calls.end(), [&](const Call& c) { return c.notification == type; }));
}

}  // namespace Engine::Services
