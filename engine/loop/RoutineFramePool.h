#pragma once
// Recycles the memory of coroutine frames. Frames are grouped by size in 64-byte classes up
// to kLargestPooled bytes; a freed frame goes on its class's free list and the next frame of
// that class takes it, so a game that keeps starting the same few routines (effects, speech
// bubbles, waits) stops allocating after its first attempts. Larger frames go straight to the
// heap. The pool only grows, to the most frames of each class alive at once; it is per
// thread, like the routines that use it.
#include <cstddef>

namespace Engine::detail {

class RoutineFramePool {
 public:
  static constexpr std::size_t kGranule = 64;
  static constexpr std::size_t kLargestPooled = 4096;

  static void* Allocate(std::size_t size);
  static void Free(void* frame, std::size_t size) noexcept;
  // Frames of all classes waiting on the free lists of this thread.
  static std::size_t IdleFrames();
};

}  // namespace Engine::detail
