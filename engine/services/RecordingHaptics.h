#pragma once
// Keeps every request in order, for tests that check what the game asked to feel.
#include <optional>
#include <vector>

#include "engine/services/Haptics.h"

namespace Engine::Services {

class RecordingHaptics final : public Haptics {
 public:
  // One request: exactly one of impact / notification is set.
  struct Call {
    std::optional<ImpactStyle> impact;
    std::optional<NotificationType> notification;
    bool operator==(const Call&) const = default;
  };

  void Impact(ImpactStyle style) override;
  void Notification(NotificationType type) override;

  const std::vector<Call>& Calls() const { return _calls; }
  int ImpactCount(ImpactStyle style) const;
  int NotificationCount(NotificationType type) const;
  void Clear() { _calls.clear(); }

 private:
  std::vector<Call> _calls;
};

}  // namespace Engine::Services
