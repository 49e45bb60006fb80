/*
 * Holds the program's single set of clock values and puts them back to their starting numbers on
 * Reset.
 */
#include "engine/core/Time.h"

namespace Engine {

float Time::timeScale = 1.0f;
float Time::maximumDelta = 1.0f / 3.0f;
int Time::targetFrameRate = 60;
float Time::s_delta = 0.0f;
float Time::s_unscaledDelta = 0.0f;
float Time::s_fixedDelta = 0.02f;
// Totals are doubles because a float near 100000 seconds moves in steps of about 0.008.
double Time::s_time = 0.0;
double Time::s_unscaledTime = 0.0;
double Time::s_fixedTime = 0.0;
long Time::s_frameCount = 0;
bool Time::s_inFixedStep = false;
bool Time::s_realignFixedSteps = false;

void Time::Reset() {
  timeScale = 1.0f;
  maximumDelta = 1.0f / 3.0f;
  s_delta = s_unscaledDelta = 0.0f;
  s_fixedDelta = 0.02f;
  s_time = s_unscaledTime = s_fixedTime = 0.0;
  s_frameCount = 0;
  s_inFixedStep = false;
  s_realignFixedSteps = false;
}

}  // namespace Engine
