#pragma once
// The audio layer's one worker thread: makes PendingSamples in the background, the shortest
// first, so the short effects a player hears first are ready long before the music loop.
// Game code never sees it; a clip is simply ready or not (AudioClip::IsReady), and asking
// for its samples early makes them on the spot. The worker starts with the first job and
// stops at exit, leaving what it has not begun.
#include <cstddef>
#include <memory>

namespace Engine::Audio {

class PendingSamples;

class ClipRenderQueue {
 public:
  // `cost` orders the queue (samples to make); equal costs go first come, first served.
  static void Submit(std::shared_ptr<PendingSamples> samples, std::size_t cost);
  // Blocks until every job submitted so far is made (tests, benchmarks).
  static void WaitUntilIdle();
};

}  // namespace Engine::Audio
