/*
 * Maps haptic enum values to fixed names; a value outside the listed enumerators leaves its switch
 * and yields "?" instead of a null pointer.
 */
#include "engine/services/Haptics.h"

namespace Engine::Services {

const char* ToString(ImpactStyle style) {
  switch (style) {
    case ImpactStyle::Light:
      return "Light";
    case ImpactStyle::Medium:
      return "Medium";
    case ImpactStyle::Heavy:
      return "Heavy";
  }
  return "?";
}

const char* ToString(NotificationType type) {
  switch (type) {
    case NotificationType::Success:
      return "Success";
    case NotificationType::Warning:
      return "Warning";
    case NotificationType::Error:
      return "Error";
  }
  return "?";
}

}  // namespace Engine::Services
