#pragma once
// Desktop haptics: rumbles the first SDL game controller, if one is plugged in. The
// game-controller subsystem is opened on first use (so a run that never vibrates never
// touches it) and closed with this object. No controller: nothing happens.
#include "engine/services/Haptics.h"

struct _SDL_GameController;

namespace Engine::Services {

// Motor strengths (0..1, low-frequency and high-frequency motor) and length of one pulse.
struct RumblePulse {
  float low = 0.0f;
  float high = 0.0f;
  int milliseconds = 0;
};

class ControllerHaptics final : public Haptics {
 public:
  ControllerHaptics() = default;
  ~ControllerHaptics() override;
  ControllerHaptics(const ControllerHaptics&) = delete;
  ControllerHaptics& operator=(const ControllerHaptics&) = delete;

  void Impact(ImpactStyle style) override;
  void Notification(NotificationType type) override;

  // The pulse played for each kind (notifications are felt as one longer pulse).
  static RumblePulse PulseFor(ImpactStyle style);
  static RumblePulse PulseFor(NotificationType type);

  // A controller is open (after the first request found one).
  bool HasController() const { return _controller != nullptr; }

 private:
  void Rumble(const RumblePulse& pulse);
  bool EnsureController();

  _SDL_GameController* _controller = nullptr;
  bool _subsystemOpen = false;
  bool _subsystemFailed = false;
};

}  // namespace Engine::Services
