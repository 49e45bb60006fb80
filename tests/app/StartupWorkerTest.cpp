// The start-up worker: its work runs on another thread, under a locale of its own (the
// process's may change under it while the window opens), and is done once joined.
#include <gtest/gtest.h>

#include <locale.h>
#include <atomic>
#include <cstdlib>
#include <thread>

#include "app/StartupWorker.h"

TEST(StartupWorkerTest, TheWorkRunsOnItsOwnThreadUnderItsOwnLocaleAndIsDoneWhenJoined) {
  const std::thread::id caller = std::this_thread::get_id();
  std::thread::id ranOn;
  bool ownLocale = false;
  double parsed = 0.0;
  App::StartupWorker worker([&] {
    ranOn = std::this_thread::get_id();
    ownLocale = uselocale(locale_t(0)) != LC_GLOBAL_LOCALE;
    parsed = std::strtod("0.5", nullptr);
  });
  worker.Join();
  EXPECT_NE(ranOn, caller);
  EXPECT_TRUE(ownLocale);
  EXPECT_EQ(parsed, 0.5);
  worker.Join();  // again: nothing left to wait for
}

TEST(StartupWorkerTest, LeavingTheScopeWaitsForTheWork) {
  std::atomic<bool> done = false;
  {
    App::StartupWorker worker([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      done = true;
    });
  }
  EXPECT_TRUE(done);
}
