#include "support/AllocationCounter.h"

#include <execinfo.h>
#include <unistd.h>

#include <cstdlib>
#include <new>

namespace {
thread_local std::size_t t_allocations = 0;
thread_local bool t_counting = false;

// RAPPEL_ALLOCATION_TRACE=1 prints a backtrace of every counted allocation to stderr: the
// quickest way to find what a steady frame allocates (resolve with addr2line or gdb).
bool TraceWanted() {
  static const bool wanted = std::getenv("RAPPEL_ALLOCATION_TRACE") != nullptr;
  return wanted;
}

void Count() {
  ++t_allocations;
  if (!TraceWanted()) return;
  t_counting = false;  // backtrace may allocate on its first call
  void* frames[24];
  const int depth = backtrace(frames, 24);
  static const char kHeader[] = "--- counted allocation\n";
  (void)!write(2, kHeader, sizeof kHeader - 1);
  backtrace_symbols_fd(frames, depth, 2);
  t_counting = true;
}

void* Allocate(std::size_t size) {
  if (t_counting) Count();
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
  if (t_counting) Count();
  const std::size_t align = static_cast<std::size_t>(alignment);
  const std::size_t rounded = (size + align - 1) / align * align;
  if (void* p = std::aligned_alloc(align, rounded ? rounded : align)) return p;
  throw std::bad_alloc();
}
}  // namespace

// Under AddressSanitizer the sanitizer owns operator new; counting is then unavailable and
// tests that need it skip (see AllocationCounter::Supported).
#if !defined(__SANITIZE_ADDRESS__)
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t a) { return AllocateAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return AllocateAligned(size, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
#endif

namespace Test {

AllocationCounter::AllocationCounter() : _start(t_allocations), _wasCounting(t_counting) {
  t_counting = true;
}
AllocationCounter::~AllocationCounter() { t_counting = _wasCounting; }
std::size_t AllocationCounter::Count() const { return t_allocations - _start; }

}  // namespace Test
