#pragma once
// Where start-up goes, at debug level (RAPPEL_LOG=debug): the time of each phase as it ends
// (services, window, load, build, first frame), then one summary line when the first frame has been
// presented, stamped on the monotonic clock so a launcher can tell the time from its own
// start of the process to the first picture. Phases that ran on a worker beside the main
// line (loading while the window opens) are listed with their own durations and marked so;
// the main line's phases still add up to the whole start-up.
#include <chrono>
#include <string>
#include <string_view>

namespace App {

class StartupLog {
 public:
  StartupLog();
  // Ends the phase that began at the previous mark (or at construction), now or at `at`
  // (a time taken earlier, to log only once no other thread can be logging).
  void EndPhase(std::string_view phase,
                std::chrono::steady_clock::time_point at = std::chrono::steady_clock::now());
  // A phase that ran on another thread, `took` long: listed, leaving the main line's mark
  // where it is. Call it from the main thread, once the worker is done.
  void AddWorkerPhase(std::string_view phase, std::chrono::steady_clock::duration took);
  // Ends the "first frame" phase and writes the summary; later calls do nothing.
  void FirstFramePresented();

 private:
  using Clock = std::chrono::steady_clock;
  void Add(std::string_view phase, Clock::duration took, std::string_view note);

  Clock::time_point _start;
  Clock::time_point _last;
  std::string _phases;  // "platform 12.3 ms, load 4.5 ms, ..."
  bool _done = false;
};

}  // namespace App
