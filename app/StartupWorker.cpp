#include "app/StartupWorker.h"

#include <locale.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#ifdef __linux__
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace App {

namespace {

#ifdef __linux__
constexpr int kWorkerNice = 10;  // about a tenth of a core's share against the window
#endif
#if defined(__GLIBC__)
// Heaps grow by this much at a time while the worker runs (bytes), glibc's default after.
constexpr int kWorkerTopPad = 16 << 20;
constexpr int kDefaultTopPad = 128 << 10;
#endif

void RunWithThreadSettings(const std::function<void()>& work) {
#ifdef __linux__
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kWorkerNice);
#endif
  const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
  if (cLocale) uselocale(cLocale);
  work();
  if (cLocale) {
    uselocale(LC_GLOBAL_LOCALE);
    freelocale(cLocale);
  }
}

}  // namespace

StartupWorker::StartupWorker(std::function<void()> work) {
#if defined(__GLIBC__)
  // Not M_ARENA_MAX: glibc fixes the arena limit for good at the first thread's first
  // allocation, so every thread after (the audio, the GL driver's compiles) would share one
  // heap and wait on its lock.
  _grownInBigSteps = mallopt(M_TOP_PAD, kWorkerTopPad) == 1;
#endif
  _thread = std::thread([work = std::move(work)] { RunWithThreadSettings(work); });
}

StartupWorker::~StartupWorker() { Join(); }

void StartupWorker::Join() {
  if (_thread.joinable()) _thread.join();
#if defined(__GLIBC__)
  if (_grownInBigSteps) mallopt(M_TOP_PAD, kDefaultTopPad);
#endif
  _grownInBigSteps = false;
}

}  // namespace App
