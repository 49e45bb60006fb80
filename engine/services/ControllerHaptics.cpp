#include "engine/services/ControllerHaptics.h"

#include <algorithm>
#include <string>

#include <SDL.h>

#include "engine/core/Log.h"

namespace Engine::Services {

ControllerHaptics::~ControllerHaptics() {
  if (_controller) SDL_GameControllerClose(_controller);
  if (_subsystemOpen) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// Strengths follow the feel of phone taptics: light is a tick on the small motor, heavy a
// thump on the big one. Notifications last longer so they read as a pattern, not a tap.
RumblePulse ControllerHaptics::PulseFor(ImpactStyle style) {
  switch (style) {
    case ImpactStyle::Light:
      return {0.0f, 0.35f, 40};
    case ImpactStyle::Medium:
      return {0.45f, 0.55f, 70};
    case ImpactStyle::Heavy:
      return {0.9f, 0.8f, 110};
  }
  return {};
}

RumblePulse ControllerHaptics::PulseFor(NotificationType type) {
  switch (type) {
    case NotificationType::Success:
      return {0.3f, 0.7f, 140};
    case NotificationType::Warning:
      return {0.6f, 0.4f, 200};
    case NotificationType::Error:
      return {1.0f, 0.6f, 280};
  }
  return {};
}

void ControllerHaptics::Impact(ImpactStyle style) { Rumble(PulseFor(style)); }

void ControllerHaptics::Notification(NotificationType type) { Rumble(PulseFor(type)); }

bool ControllerHaptics::EnsureController() {
  if (_controller) {
    if (SDL_GameControllerGetAttached(_controller)) return true;
    SDL_GameControllerClose(_controller);  // unplugged: look again below
    _controller = nullptr;
  }
  if (_subsystemFailed) return false;
  if (!_subsystemOpen) {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
      // Logged once; a machine without the subsystem simply has no rumble.
      Log::Warning(std::string("Haptics: no game controller support: ") + SDL_GetError());
      _subsystemFailed = true;
      return false;
    }
    _subsystemOpen = true;
  }
  // Without an event loop pumping, hot-plugged controllers only show up after an update.
  SDL_GameControllerUpdate();
  const int count = SDL_NumJoysticks();
  for (int i = 0; i < count; ++i) {
    if (!SDL_IsGameController(i)) continue;
    _controller = SDL_GameControllerOpen(i);
    if (_controller) return true;
  }
  return false;
}

void ControllerHaptics::Rumble(const RumblePulse& pulse) {
  if (!EnsureController()) return;
  auto motor = [](float strength) { return Uint16(std::clamp(strength, 0.0f, 1.0f) * 0xFFFF); };
  // A controller without motors refuses; that is not worth a message per pulse.
  SDL_GameControllerRumble(_controller, motor(pulse.low), motor(pulse.high), Uint32(pulse.milliseconds));
}

}  // namespace Engine::Services
