#pragma once
// Haptic feedback as the game asks for it: short impacts and notification patterns. Back
// ends decide what a style feels like (phone taptic engine, controller rumble, nothing).
namespace Engine::Services {

enum class ImpactStyle { Light, Medium, Heavy };
enum class NotificationType { Success, Warning, Error };

const char* ToString(ImpactStyle style);
const char* ToString(NotificationType type);

class Haptics {
 public:
  virtual ~Haptics() = default;
  // Fire and forget: a back end without a device does nothing and reports nothing.
  virtual void Impact(ImpactStyle style) = 0;
  virtual void Notification(NotificationType type) = 0;
};

}  // namespace Engine::Services
