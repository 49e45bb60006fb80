/*
 * Turns clock marks into debug lines and one summary. EndPhase measures from the last mark and
 * moves it on, while AddWorkerPhase leaves it alone. Both hand their duration to Add, which logs
 * the entry and appends it to the list that FirstFramePresented prints.
 */
#include "app/StartupLog.h"

#include <cstdio>

#include "engine/core/Log.h"

namespace App {

namespace {

double Milliseconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

// `_last` copies `_start`, which works because `_start` is declared first and so is initialized
// first.
StartupLog::StartupLog() : _start(Clock::now()), _last(_start) {}

void StartupLog::EndPhase(std::string_view phase, Clock::time_point at) {
  // With debug logging off the mark stays put as well.
  if (_done || !Engine::Log::DebugEnabled()) return;
  Add(phase, at - _last, "");
  _last = at;
}

void StartupLog::AddWorkerPhase(std::string_view phase, Clock::duration took) {
  if (_done || !Engine::Log::DebugEnabled()) return;
  Add(phase, took, " on a worker");
}

void StartupLog::Add(std::string_view phase, Clock::duration took, std::string_view note) {
  const std::string entry =
      std::string(phase) + " " + Format("%.1f ms", Milliseconds(took)) + std::string(note);
  Engine::Log::Debug("start-up: " + entry);
  if (!_phases.empty()) _phases += ", ";
  _phases += entry;
}

void StartupLog::FirstFramePresented() {
  if (_done || !Engine::Log::DebugEnabled()) return;
  EndPhase("first frame");
  // Set after EndPhase, which would otherwise return early and leave the last phase out of
  // `_phases`.
  _done = true;
  const Clock::time_point now = Clock::now();
  // steady_clock is CLOCK_MONOTONIC on Linux: the same clock every process reads.
  Engine::Log::Debug("start-up: first frame presented at " +
                     Format("%.3f ms", Milliseconds(now.time_since_epoch())) + " on the monotonic clock, " +
                     Format("%.1f ms", Milliseconds(now - _start)) + " after the session began (" + _phases +
                     ")");
}

}  // namespace App
