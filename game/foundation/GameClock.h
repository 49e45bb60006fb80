#pragma once
// The one writer of the engine's time scale for the game: the player's game speed times the
// pause (0 while the pause card is up). The whole simulation reads scaled time (fixed steps,
// routines, tweens, animators), so a slower game is the same puzzle, and a paused one stands
// exactly where it was. What must move while paused (the pause card, the fade, the save
// notice) runs on unscaled time and says so where it is.
//
// The frame loop resets Time when it is made; whoever sets the speed applies it again after
// that (OptionsController does at Start).
namespace Others {

class GameClock {
 public:
  // Game seconds per real second, above 0.
  static void SetSpeed(float speed);
  static void SetPaused(bool paused);
  static float Speed() { return s_speed; }
  static bool Paused() { return s_paused; }
  // Writes the time scale from the two; the setters call it.
  static void Apply();
  // Normal speed, not paused (a new session, tests).
  static void Reset();

 private:
  static inline float s_speed = 1.0f;
  static inline bool s_paused = false;
};

}  // namespace Others
