#pragma once
// Start-up work run on a thread of its own while the main thread opens the window: the
// services and the scene's load. For as long as it runs:
//  - the thread has a "C" locale of its own: SDL switches the process's locale to the user's
//    while it opens the X input method, and number parsing here must not see a decimal
//    comma meanwhile;
//  - it runs at a lower priority (Linux: nice is per thread), so where cores are short the
//    window, which the first frame waits for, gets them first;
//  - heaps grow in steps of megabytes (glibc): the worker's own heap would otherwise grow a
//    page or so at a time, each step a call that locks the address space, hundreds of them
//    while loading, and every one stalls the window's mapping of the GL driver.
// Join (or the destructor) waits for the work and puts the heap setting back.
#include <functional>
#include <thread>

namespace App {

class StartupWorker {
 public:
  // Starts `work` at once. What it throws ends the program, like any thread's: catch inside.
  explicit StartupWorker(std::function<void()> work);
  ~StartupWorker();
  StartupWorker(const StartupWorker&) = delete;
  StartupWorker& operator=(const StartupWorker&) = delete;

  // Waits for the work to end; later calls return at once.
  void Join();

 private:
  std::thread _thread;
  bool _grownInBigSteps = false;  // the heap setting is ours to put back
};

}  // namespace App
