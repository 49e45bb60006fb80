#include "engine/audio/PendingSamples.h"

namespace Engine::Audio {

PendingSamples::PendingSamples(std::size_t sampleCount, Maker make)
    : _sampleCount(sampleCount), _make(std::move(make)) {}

const std::shared_ptr<const std::vector<std::int16_t>>& PendingSamples::Get() {
  if (IsReady()) return _samples;
  std::unique_lock lock(_mutex);
  if (_state == State::Making) {
    _done.wait(lock, [this] { return _state == State::Done; });
    return _samples;
  }
  if (_state == State::Done) return _samples;
  _state = State::Making;
  lock.unlock();
  std::vector<std::int16_t> samples = _make();
  samples.resize(_sampleCount, 0);
  samples.shrink_to_fit();  // kept for the life of the clip: no slack
  lock.lock();
  _samples = std::make_shared<const std::vector<std::int16_t>>(std::move(samples));
  _make = nullptr;  // what it held (a copy of the description) is not needed any more
  _state = State::Done;
  _ready.store(true, std::memory_order_release);
  _done.notify_all();
  return _samples;
}

}  // namespace Engine::Audio
