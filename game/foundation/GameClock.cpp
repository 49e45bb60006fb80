/*
 * Keeps speed and pause separately and derives the engine's time scale from both, so unpausing
 * restores the latest positive speed, even one set while paused.
 */
#include "game/foundation/GameClock.h"

#include "engine/core/Time.h"

namespace Others {

void GameClock::SetSpeed(float speed) {
  if (speed > 0.0f) s_speed = speed;
  Apply();
}

void GameClock::SetPaused(bool paused) {
  s_paused = paused;
  Apply();
}

void GameClock::Apply() { Engine::Time::timeScale = s_paused ? 0.0f : s_speed; }

void GameClock::Reset() {
  s_speed = 1.0f;
  s_paused = false;
  Apply();
}

}  // namespace Others
