#pragma once
// Handles that know when their object is gone. Every Node takes a slot in one life table;
// destroying the node bumps the slot's generation, so every Weak to it (or to one of its
// components) resolves to null from then on. Index + generation, as in Box2D's ids.
#include <cstdint>
#include <vector>

namespace Engine {

namespace detail {
class LifeTable {
 public:
  struct Id {
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;  // 0 never names a live object
    bool operator==(const Id& other) const = default;
  };
  static Id Acquire();
  static void Release(Id id);
  static bool IsAlive(Id id) {
    return id.generation != 0 && id.slot < Generations().size() && Generations()[id.slot] == id.generation;
  }

 private:
  static std::vector<std::uint32_t>& Generations();
  static std::vector<std::uint32_t>& FreeSlots();
};
}  // namespace detail

// A reference to a node or a component that may be destroyed while the reference is kept.
template <typename T>
class Weak {
 public:
  Weak() = default;
  Weak(T* object);  // defined in Node.h, where a node's life id is known
  Weak(std::nullptr_t) {}

  // The object, or null once it was destroyed (or if the handle never pointed anywhere).
  T* Get() const { return detail::LifeTable::IsAlive(_id) ? _object : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Weak& other) const { return Get() == other.Get(); }
  bool operator==(const T* other) const { return Get() == other; }
  void Reset() { *this = Weak(); }

 private:
  T* _object = nullptr;
  detail::LifeTable::Id _id;
};

}  // namespace Engine
