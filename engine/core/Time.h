#pragma once
// Game time as the frame loop sees it. Values are fixed for the whole frame; inside a fixed
// step Delta() is the fixed step. The frame loop is the only writer.

namespace Engine {

class Time {
 public:
  // Scaled delta of this frame in seconds (the fixed step inside fixed callbacks).
  static float Delta() { return s_inFixedStep ? s_fixedDelta : s_delta; }
  static float UnscaledDelta() { return s_unscaledDelta; }
  // Scaled seconds since the loop started (fixed time inside fixed callbacks).
  static double Now() { return s_inFixedStep ? s_fixedTime : s_time; }
  static double UnscaledNow() { return s_unscaledTime; }
  // Scaled frame time, whatever the context (routine waits measure from it).
  static double FrameTime() { return s_time; }
  static float FixedDelta() { return s_fixedDelta; }
  static long FrameCount() { return s_frameCount; }
  static bool InFixedStep() { return s_inFixedStep; }

  // Multiplies game time; 0 freezes fixed steps and second-waits. Read at the start of a frame.
  static float timeScale;
  // A frame never advances by more than this many real seconds.
  static float maximumDelta;
  // Target frame rate asked of the platform; 0 = as fast as vsync allows.
  static int targetFrameRate;

  // Puts the fixed steps of the next frame where they stand in a freshly started loop (on its
  // third frame): nothing carried over from the frames before. A run (a level's attempt)
  // starts so, and plays the same whatever ran before it; otherwise the frames its fixed
  // steps fall on would depend on how long the session has been running.
  static void RealignFixedSteps() { s_realignFixedSteps = true; }

  // Back to the start state; tests call this through FrameLoop's constructor.
  static void Reset();

 private:
  friend class FrameLoop;
  static float s_delta, s_unscaledDelta, s_fixedDelta;
  static double s_time, s_unscaledTime, s_fixedTime;
  static long s_frameCount;
  static bool s_inFixedStep;
  static bool s_realignFixedSteps;
};

}  // namespace Engine
