#pragma once
// Where start-up goes, at debug level (RAPPEL_LOG=debug): the time of each phase as it ends
// (platform, load, build, first frame), then one summary line when the first frame has been
// presented, stamped on the monotonic clock so a launcher can tell the time from its own
// start of the process to the first picture.
#include <chrono>
#include <string>
#include <string_view>

namespace App {

class StartupLog {
 public:
  StartupLog();
  // Ends the phase that began at the previous mark (or at construction).
  void EndPhase(std::string_view phase);
  // Ends the "first frame" phase and writes the summary; later calls do nothing.
  void FirstFramePresented();

 private:
  using Clock = std::chrono::steady_clock;
  Clock::time_point _start;
  Clock::time_point _last;
  std::string _phases;  // "platform 12.3 ms, load 4.5 ms, ..."
  bool _done = false;
};

}  // namespace App
