/*
 * Serves coroutine frames from per-thread linked lists, one per size class, and falls back to the
 * heap when a list is empty. Allocate and Free both derive the class from the size, so they agree
 * without a header in the block.
 */
#include "engine/loop/RoutineFramePool.h"

#include <array>
#include <new>
#include <utility>

namespace Engine::detail {

namespace {

constexpr std::size_t kClassCount = RoutineFramePool::kLargestPooled / RoutineFramePool::kGranule;

// The link lives inside the idle block itself, so the lists need no extra memory.
struct FreeFrame {
  FreeFrame* next;
};

struct FreeLists {
  std::array<FreeFrame*, kClassCount> heads{};
  std::size_t idle = 0;
  ~FreeLists() {
    for (FreeFrame* head : heads)
      while (head) ::operator delete(std::exchange(head, head->next));
  }
};

thread_local FreeLists t_lists;

// Class c holds frames of (c * granule, (c + 1) * granule] bytes.
std::size_t ClassOf(std::size_t size) { return (size - 1) / RoutineFramePool::kGranule; }

}  // namespace

void* RoutineFramePool::Allocate(std::size_t size) {
  // Zero must not reach ClassOf, where size - 1 would wrap around.
  if (size == 0 || size > kLargestPooled) return ::operator new(size);
  const std::size_t c = ClassOf(size);
  if (FreeFrame* frame = t_lists.heads[c]) {
    t_lists.heads[c] = frame->next;
    --t_lists.idle;
    return frame;
  }
  // The whole class size is requested so the block fits later frames of its class: 100 bytes is
  // class 1 and takes 128.
  return ::operator new((c + 1) * kGranule);
}

void RoutineFramePool::Free(void* frame, std::size_t size) noexcept {
  if (!frame) return;
  if (size == 0 || size > kLargestPooled) {
    ::operator delete(frame);
    return;
  }
  const std::size_t c = ClassOf(size);
  auto* free = static_cast<FreeFrame*>(frame);
  free->next = t_lists.heads[c];
  t_lists.heads[c] = free;
  ++t_lists.idle;
}

std::size_t RoutineFramePool::IdleFrames() { return t_lists.idle; }

}  // namespace Engine::detail
