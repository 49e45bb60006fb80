// The start-up worker: its work runs on another thread, under a locale of its own (the
// process's may change under it while the window opens), and is done once joined.
#include <gtest/gtest.h>

#include <locale.h>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <thread>
#include <vector>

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

#if defined(__GLIBC__)
// glibc marks a block from any heap but the process's first with bit 2 of the size word in
// front of it.
bool FromTheMainHeap(const void* block) {
  constexpr std::size_t kNonMainArena = 0x4;
  return (static_cast<const std::size_t*>(block)[-1] & kNonMainArena) == 0;
}

TEST(StartupWorkerTest, ThreadsStartedAfterTheWorkerGetHeapsOfTheirOwn) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator has no glibc heaps";
#endif
  App::StartupWorker worker([] {
    void* block = std::malloc(64);  // the worker's first allocation fixes its heap
    std::free(block);
  });
  worker.Join();
  // Several at once, as the GL driver's compiles run: each on a heap of its own, none
  // waiting on the main heap's lock.
  constexpr int kThreads = 4;
  std::atomic<int> onTheMainHeap = 0;
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&] {
      void* block = std::malloc(64);
      onTheMainHeap += FromTheMainHeap(block);
      std::free(block);
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(onTheMainHeap, 0);
}
#endif
