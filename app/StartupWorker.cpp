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
  // Before the thread exists, so its first allocation already picks the main heap.
  _sharedHeap = mallopt(M_ARENA_MAX, 1) == 1;
#endif
  _thread = std::thread([work = std::move(work)] { RunWithThreadSettings(work); });
}

StartupWorker::~StartupWorker() { Join(); }

void StartupWorker::Join() {
  if (_thread.joinable()) _thread.join();
#if defined(__GLIBC__)
  // Threads started later (audio, sound rendering) get heaps of their own again, as glibc
  // sizes them by the cores (0: its default).
  if (_sharedHeap) mallopt(M_ARENA_MAX, 0);
#endif
  _sharedHeap = false;
}

}  // namespace App
