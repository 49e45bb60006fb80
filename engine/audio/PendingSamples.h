#pragma once
// Samples that are still to be made (synthesised, or read back from the disk cache), shared
// by every clip made from the same description. Whoever needs them first makes them: the
// render worker (ClipRenderQueue) when it gets there, or a caller of Get, which then makes
// them on its own thread rather than wait behind other work. A caller that finds the worker
// busy with them waits for it. The samples never change once made.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Engine::Audio {

class PendingSamples {
 public:
  using Maker = std::function<std::vector<std::int16_t>()>;

  // `sampleCount` is what `make` returns (interleaved samples); a maker that disagrees is
  // cut or padded with silence, so a clip's length is known before its samples are.
  PendingSamples(std::size_t sampleCount, Maker make);

  // The samples: made now on this thread if nobody has started, else waited for.
  const std::shared_ptr<const std::vector<std::int16_t>>& Get();
  // Makes the samples if nobody has started on them; the worker's entry.
  void MakeIfNobodyHas() { Get(); }
  bool IsReady() const { return _ready.load(std::memory_order_acquire); }
  std::size_t SampleCount() const { return _sampleCount; }

 private:
  enum class State { Waiting, Making, Done };

  const std::size_t _sampleCount;
  Maker _make;
  std::mutex _mutex;
  std::condition_variable _done;
  State _state = State::Waiting;
  std::shared_ptr<const std::vector<std::int16_t>> _samples;
  std::atomic<bool> _ready{false};
};

}  // namespace Engine::Audio
