#pragma once
// The switches of motion a player may want calmed (the reduced-motion option sets them): each
// effect that shakes or streaks the picture reads its own switch where it is made, so turning
// one off is one assignment, e.g. MotionEffects::Current().kickShake = !reducedMotion.
namespace Presentation {

struct MotionEffects {
  bool kickShake = true;   // the camera's short shake when an officer is kicked
  bool boostTrail = true;  // the speed lines behind the robber during a boost

  // The game's one record; every switch on until something says otherwise.
  static MotionEffects& Current() {
    static MotionEffects current;
    return current;
  }
};

}  // namespace Presentation
