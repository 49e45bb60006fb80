#include "engine/loop/Routine.h"

#include "engine/core/Time.h"

namespace Engine {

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
