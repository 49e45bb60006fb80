#pragma once
// Inside a gtest fixture write ::Test::AllocationCounter (plain Test names testing::Test).
// Counts heap allocations made by this thread while a scope is open. Used to prove that
// steady frames allocate nothing.
#include <cstddef>

namespace Test {

class AllocationCounter {
 public:
  AllocationCounter();
  ~AllocationCounter();
  AllocationCounter(const AllocationCounter&) = delete;
  AllocationCounter& operator=(const AllocationCounter&) = delete;

  std::size_t Count() const;

 private:
  std::size_t _start;
  bool _wasCounting;
};

}  // namespace Test
