#pragma once
// Timed sequences on C++20 coroutines. A function returning Routine may
//   co_await NextFrame{};        // resume in the next frame's routine phase
//   co_await Seconds{t};         // resume once t seconds of scaled time have passed
//   co_await RealSeconds{t};     // the same in unscaled time
//   co_await OtherRoutine();     // run another routine to its end, at this routine's pace
// A routine does nothing until it is started (Component::StartRoutine), which runs it up to
// its first wait. A nested routine belongs to its caller: stopping the caller ends it too, and
// when it ends the caller continues at once, in the same phase (no frame is lost).
#include <cstddef>
#include <exception>
#include <utility>

#include "engine/loop/CoroutineSupport.h"

namespace Engine {

struct NextFrame {};
struct Seconds {
  float seconds = 0.0f;
};
struct RealSeconds {
  float seconds = 0.0f;
};

// What the suspended chain of one top-level routine waits for.
struct RoutineWait {
  enum class Kind { None, NextFrame, Seconds, RealSeconds };
  Kind kind = Kind::None;
  long frame = 0;      // the frame the wait began in; never resumes in that frame
  double start = 0.0;  // time at the wait (scaled or unscaled by kind)
  double duration = 0.0;
  std::coroutine_handle<> leaf;  // the innermost suspended coroutine, resumed next
};

class [[nodiscard]] Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct WaitAwaiter {
    RoutineWait* wait;
    RoutineWait value;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> self) noexcept {
      *wait = value;
      wait->leaf = self;
    }
    void await_resume() const noexcept {}
  };

  struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle self) noexcept {
      auto parent = self.promise().parent;
      return parent ? parent : std::noop_coroutine();
    }
    void await_resume() const noexcept {}
  };

  struct promise_type {
    RoutineWait ownWait;
    RoutineWait* wait = &ownWait;  // the chain's root wait record
    std::coroutine_handle<> parent;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { std::terminate(); }

    WaitAwaiter await_transform(NextFrame);
    WaitAwaiter await_transform(Seconds seconds);
    WaitAwaiter await_transform(RealSeconds seconds);
    Routine&& await_transform(Routine&& nested) noexcept { return std::move(nested); }

    // Coroutine frames come from a recycling pool (RoutineFramePool): the game starts a
    // routine for every effect, bubble and wait, and those must not allocate once warm.
    static void* operator new(std::size_t size);
    static void operator delete(void* frame, std::size_t size) noexcept;
  };

  Routine() = default;
  Routine(Routine&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      Reset();
      _handle = std::exchange(other._handle, {});
    }
    return *this;
  }
  ~Routine() { Reset(); }

  bool IsValid() const { return static_cast<bool>(_handle); }
  bool IsDone() const { return !_handle || _handle.done(); }

  // Awaiting a nested routine: transfer straight into it; it shares the caller's wait record.
  bool await_ready() const noexcept { return IsDone(); }
  std::coroutine_handle<> await_suspend(Handle caller) noexcept {
    _handle.promise().parent = caller;
    _handle.promise().wait = caller.promise().wait;
    return _handle;
  }
  void await_resume() const noexcept {}

  // For the scheduler: takes ownership of the coroutine frame.
  Handle Release() { return std::exchange(_handle, {}); }

 private:
  explicit Routine(Handle handle) : _handle(handle) {}
  void Reset() {
    if (_handle) _handle.destroy();
    _handle = {};
  }
  Handle _handle;
};

}  // namespace Engine
