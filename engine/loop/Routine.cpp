/*
 * Builds the wait records behind co_await and routes coroutine frames through the pool. Each
 * await_transform stamps the current frame and, for timed waits, a start time; the awaiter copies
 * the record into the chain's root on suspension.
 */
#include "engine/loop/Routine.h"

#include "engine/core/Time.h"
#include "engine/loop/RoutineFramePool.h"

namespace Engine {

void* Routine::promise_type::operator new(std::size_t size) {
  return detail::RoutineFramePool::Allocate(size);
}

// The size selects the free list, so it has to be the one the frame was allocated with.
void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
  detail::RoutineFramePool::Free(frame, size);
}

Routine::WaitAwaiter Routine::promise_type::await_transform(NextFrame) {
  RoutineWait value;
  value.kind = RoutineWait::Kind::NextFrame;
  value.frame = Time::FrameCount();
  return {wait, value};
}

Routine::WaitAwaiter Routine::promise_type::await_transform(Seconds seconds) {
  RoutineWait value;
  value.kind = RoutineWait::Kind::Seconds;
  value.frame = Time::FrameCount();
  value.start = Time::FrameTime();
  value.duration = seconds.seconds;
  return {wait, value};
}

Routine::WaitAwaiter Routine::promise_type::await_transform(RealSeconds seconds) {
  RoutineWait value;
  value.kind = RoutineWait::Kind::RealSeconds;
  value.frame = Time::FrameCount();
  value.start = Time::UnscaledNow();
  value.duration = seconds.seconds;
  return {wait, value};
}

}  // namespace Engine
