#pragma once
// Haptics that feel like nothing: headless runs and machines without a rumble device.
#include "engine/services/Haptics.h"

namespace Engine::Services {

class NullHaptics final : public Haptics {
 public:
  void Impact(ImpactStyle) override {}
  void Notification(NotificationType) override {}
};

}  // namespace Engine::Services
