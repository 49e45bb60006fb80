/*
 * Makes pending samples on a single background thread, one job at a time. Submit puts a job on a
 * heap and starts the thread if there is none yet; Run takes the top job, makes it with the lock
 * released, and signals _idle once the heap is empty. The heap and both flags are only touched
 * under _mutex.
 */
#include "engine/audio/ClipRenderQueue.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/audio/PendingSamples.h"

namespace Engine::Audio {

namespace {

class Worker {
 public:
  ~Worker() {
    {
      // Set under the lock, so the worker cannot miss it between testing its condition and going
      // to sleep. A job already being made is finished before join returns.
      std::lock_guard lock(_mutex);
      _stopping = true;
      _jobs.clear();
    }
    _wake.notify_all();
    if (_thread.joinable()) _thread.join();
  }

  void Submit(std::shared_ptr<PendingSamples> samples, std::size_t cost) {
#ifdef __EMSCRIPTEN__
    // No threads in the page: the clip is made when it is first asked for.
    (void)samples;
    (void)cost;
    return;
#endif
    {
      std::lock_guard lock(_mutex);
      _jobs.push_back({cost, _next++, std::move(samples)});
      std::push_heap(_jobs.begin(), _jobs.end(), Later);
      // Started under the lock, so two first submitters cannot both create a thread.
      if (!_thread.joinable()) _thread = std::thread([this] { Run(); });
    }
    _wake.notify_one();
  }

  void WaitUntilIdle() {
    std::unique_lock lock(_mutex);
    _idle.wait(lock, [this] { return _jobs.empty() && !_busy; });
  }

 private:
  struct Job {
    std::size_t cost;
    std::uint64_t order;
    std::shared_ptr<PendingSamples> samples;
  };
  // Heap order: the top is the cheapest, then the oldest.
  static bool Later(const Job& a, const Job& b) {
    // Standard heaps keep the greatest element on top, so "greater" here means later: of costs
    // 5000 and 100, the 100 comes out first.
    return a.cost != b.cost ? a.cost > b.cost : a.order > b.order;
  }

  void Run() {
    std::unique_lock lock(_mutex);
    for (;;) {
      _wake.wait(lock, [this] { return _stopping || !_jobs.empty(); });
      if (_stopping) return;
      std::pop_heap(_jobs.begin(), _jobs.end(), Later);
      std::shared_ptr<PendingSamples> samples = std::move(_jobs.back().samples);
      _jobs.pop_back();
      _busy = true;
      // Submitters need not wait while samples are made. _busy tells WaitUntilIdle that an empty
      // heap does not yet mean finished work.
      lock.unlock();
      samples->MakeIfNobodyHas();
      samples.reset();
      lock.lock();
      _busy = false;
      if (_jobs.empty()) _idle.notify_all();
    }
  }

  std::mutex _mutex;
  std::condition_variable _wake;
  std::condition_variable _idle;
  std::vector<Job> _jobs;  // a heap (Later)
  std::uint64_t _next = 0;
  bool _busy = false;
  bool _stopping = false;
  std::thread _thread;
};

Worker& TheWorker() {
  // Built on first use; its destructor joins the thread at exit.
  static Worker worker;
  return worker;
}

}  // namespace

void ClipRenderQueue::Submit(std::shared_ptr<PendingSamples> samples, std::size_t cost) {
  if (samples && !samples->IsReady()) TheWorker().Submit(std::move(samples), cost);
}

void ClipRenderQueue::WaitUntilIdle() { TheWorker().WaitUntilIdle(); }

}  // namespace Engine::Audio
