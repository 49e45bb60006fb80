/*
 * Keeps a callable in its own buffer, or keeps there a pointer to a heap copy when the callable
 * does not fit. The constructor picks a per-type table of functions, and later calls, moves and
 * destruction go through that table without knowing the type or where it lives. A null table
 * pointer means empty, so it must be set exactly while the buffer holds something to destroy.
 */
#pragma once
// A move-only callable that keeps small captures inside itself, so making a tween with a
// callback does not touch the heap. Captures larger than Capacity bytes still work; they are
// moved to the heap once, when the function is made.
#include <cstddef>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

namespace Engine {

template <typename Signature, std::size_t Capacity = 48>
class InplaceFunction;

template <typename R, typename... Args, std::size_t Capacity>
class InplaceFunction<R(Args...), Capacity> {
 public:
  InplaceFunction() = default;
  InplaceFunction(std::nullptr_t) {}

  // The constraint drops this constructor for InplaceFunction itself, so a move is not wrapped as
  // a callable inside another one.
  template <typename F, typename D = std::decay_t<F>,
            typename = std::enable_if_t<!std::is_same_v<D, InplaceFunction> &&
                                        std::is_invocable_r_v<R, D&, Args...>>>
  InplaceFunction(F&& callable) {
    // A null function or member pointer leaves the object empty, so operator bool reports false
    // instead of a later call failing.
    if constexpr (std::is_pointer_v<D> || std::is_member_pointer_v<D>) {
      if (!callable) return;
    }
    if constexpr (kFitsInside<D>) {
      new (_storage) D(std::forward<F>(callable));
      _ops = &kInlineOps<D>;
    } else {
      *reinterpret_cast<D**>(_storage) = new D(std::forward<F>(callable));
      _ops = &kHeapOps<D>;
    }
  }

  InplaceFunction(InplaceFunction&& other) noexcept { MoveFrom(other); }
  InplaceFunction& operator=(InplaceFunction&& other) noexcept {
    // On a self-move, Reset would destroy the callable before it could be moved.
    if (this != &other) {
      Reset();
      MoveFrom(other);
    }
    return *this;
  }
  InplaceFunction(const InplaceFunction&) = delete;
  InplaceFunction& operator=(const InplaceFunction&) = delete;
  ~InplaceFunction() { Reset(); }

  explicit operator bool() const { return _ops != nullptr; }
  // Precondition: not empty, as _ops is used unchecked. The const_cast lets a mutable lambda
  // change its captures even through a const object.
  R operator()(Args... args) const {
    return _ops->invoke(const_cast<unsigned char*>(_storage), std::forward<Args>(args)...);
  }

  void Reset() {
    if (_ops) _ops->destroy(_storage);
    _ops = nullptr;
  }

 private:
  struct Ops {
    R (*invoke)(void* storage, Args&&... args);
    void (*move)(void* to, void* from);  // leaves `from` destroyed
    void (*destroy)(void* storage);
  };

  // The move operations are noexcept, so a type whose move may throw goes to the heap, where
  // moving only copies a pointer.
  template <typename D>
  static constexpr bool kFitsInside =
      sizeof(D) <= Capacity &&
      alignof(D) <= alignof(std::max_align_t) && std::is_nothrow_move_constructible_v<D>;

  template <typename D>
  static constexpr Ops kInlineOps = {
      [](void* s, Args&&... args) -> R {
        return std::invoke(*static_cast<D*>(s), std::forward<Args>(args)...);
      },
      [](void* to, void* from) {
        new (to) D(std::move(*static_cast<D*>(from)));
        static_cast<D*>(from)->~D();
      },
      [](void* s) { static_cast<D*>(s)->~D(); },
  };
  template <typename D>
  static constexpr Ops kHeapOps = {
      [](void* s, Args&&... args) -> R {
        return std::invoke(**static_cast<D**>(s), std::forward<Args>(args)...);
      },
      [](void* to, void* from) { *static_cast<D**>(to) = *static_cast<D**>(from); },
      [](void* s) { delete *static_cast<D**>(s); },
  };

  void MoveFrom(InplaceFunction& other) {
    if (!other._ops) return;
    other._ops->move(_storage, other._storage);
    _ops = other._ops;
    // The source's content is already gone or handed over; clearing this keeps its destructor from
    // destroying it again.
    other._ops = nullptr;
  }

  alignas(std::max_align_t) unsigned char _storage[Capacity];
  const Ops* _ops = nullptr;
};

}  // namespace Engine
