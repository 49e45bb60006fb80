#pragma once
// Multicast events, raised in subscription order.
//
// Raising walks the handlers that were subscribed when the raise began: a handler that
// unsubscribes itself or another during the dispatch is still called in that dispatch (the
// list the raise started with is what runs), and one subscribed during it waits for the next
// raise. Removal marks the entry; entries are compacted once no raise is in progress, so
// raising never allocates. Handlers are stored inline (no std::function), which also keeps
// subscription identities comparable.
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace Engine {

// Identifies one subscription; returned by Subscribe, accepted by Unsubscribe.
struct EventToken {
  std::uint64_t id = 0;
  bool IsValid() const { return id != 0; }
};

template <typename... Args>
class Event {
 public:
  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  // Member function of an object; unsubscribe with the same (object, function) pair.
  template <typename T, typename R, typename... Params>
  EventToken Subscribe(T* object, R (T::*method)(Params...)) {
    using Method = R (T::*)(Params...);
    Entry entry;
    entry.object = object;
    static_assert(sizeof(Method) <= sizeof(entry.storage));
    std::memcpy(entry.methodBytes, &method, sizeof(Method));
    entry.methodSize = sizeof(Method);
    new (entry.storage) Method(method);
    entry.invoke = [](const Entry& e, Args... args) {
      Method m;
      std::memcpy(&m, e.storage, sizeof(Method));
      (static_cast<T*>(e.object)->*m)(args...);
    };
    return Add(entry);
  }

  // A free function; its address is its identity.
  EventToken Subscribe(void (*function)(Args...)) {
    Entry entry;
    entry.object = reinterpret_cast<void*>(function);
    new (entry.storage) (void (*)(Args...))(function);
    entry.invoke = [](const Entry& e, Args... args) {
      (*reinterpret_cast<void (*const*)(Args...)>(e.storage))(args...);
    };
    return Add(entry);
  }

  // Any small callable (captures up to kInlineBytes, trivially copyable); keep the token.
  template <typename F>
    requires(!std::is_pointer_v<std::decay_t<F>> && std::is_invocable_v<F&, Args...>)
  EventToken Subscribe(F&& callable) {
    using Fn = std::decay_t<F>;
    static_assert(sizeof(Fn) <= kInlineBytes, "event handler captures too much; capture a pointer");
    static_assert(std::is_trivially_copyable_v<Fn> && std::is_trivially_destructible_v<Fn>,
                  "event handlers must be trivially copyable; capture pointers or values");
    Entry entry;
    new (entry.storage) Fn(std::forward<F>(callable));
    entry.invoke = [](const Entry& e, Args... args) {
      (*std::launder(reinterpret_cast<Fn*>(const_cast<unsigned char*>(e.storage))))(args...);
    };
    return Add(entry);
  }

  // Removes the most recent matching subscription; returns false when there was none.
  template <typename T, typename R, typename... Params>
  bool Unsubscribe(T* object, R (T::*method)(Params...)) {
    using Method = R (T::*)(Params...);
    unsigned char bytes[sizeof(Method)];
    std::memcpy(bytes, &method, sizeof(Method));
    return RemoveLast([&](const Entry& e) {
      return e.object == object && e.methodSize == sizeof(Method) &&
             std::memcmp(e.methodBytes, bytes, sizeof(Method)) == 0;
    });
  }
  bool Unsubscribe(void (*function)(Args...)) {
    return RemoveLast([&](const Entry& e) {
      return e.methodSize == 0 && e.object == reinterpret_cast<void*>(function);
    });
  }
  bool Unsubscribe(EventToken token) {
    return RemoveLast([&](const Entry& e) { return e.token == token.id; });
  }

  void Raise(Args... args) {
    const std::size_t count = _entries.size();
    const std::uint64_t removalsBefore = _removalSerial;
    ++_raiseDepth;
    for (std::size_t i = 0; i < count; ++i) {
      // Index, not reference: a handler may subscribe and grow the vector.
      const std::uint64_t removedAt = _entries[i].removedAt;
      if (removedAt != 0 && removedAt <= removalsBefore) continue;
      Entry entry = _entries[i];
      entry.invoke(entry, args...);
    }
    if (--_raiseDepth == 0 && _hasRemovals) Compact();
  }
  void operator()(Args... args) { Raise(args...); }

  bool HasHandlers() const { return _liveCount > 0; }
  int HandlerCount() const { return _liveCount; }

  // Drops every subscription (tests and scene teardown use it).
  void Clear() {
    for (auto& e : _entries)
      if (e.removedAt == 0) e.removedAt = ++_removalSerial;
    _liveCount = 0;
    _hasRemovals = !_entries.empty();
    if (_raiseDepth == 0) Compact();
  }

  // Reserves room so that subscribing later does not allocate.
  void Reserve(std::size_t handlers) { _entries.reserve(handlers); }

 private:
  static constexpr std::size_t kInlineBytes = 32;

  struct Entry {
    using Invoke = void (*)(const Entry&, Args...);
    alignas(std::max_align_t) unsigned char storage[kInlineBytes] = {};
    unsigned char methodBytes[16] = {};
    std::size_t methodSize = 0;
    void* object = nullptr;
    Invoke invoke = nullptr;
    std::uint64_t token = 0;
    std::uint64_t removedAt = 0;  // 0 = subscribed; else the removal serial
  };

  EventToken Add(Entry& entry) {
    entry.token = ++_nextToken;
    _entries.push_back(entry);
    ++_liveCount;
    return EventToken{entry.token};
  }

  template <typename Match>
  bool RemoveLast(Match match) {
    for (std::size_t i = _entries.size(); i-- > 0;) {
      Entry& e = _entries[i];
      if (e.removedAt == 0 && match(e)) {
        e.removedAt = ++_removalSerial;
        --_liveCount;
        _hasRemovals = true;
        if (_raiseDepth == 0) Compact();
        return true;
      }
    }
    return false;
  }

  void Compact() {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < _entries.size(); ++i)
      if (_entries[i].removedAt == 0) _entries[kept++] = _entries[i];
    _entries.resize(kept);
    _hasRemovals = false;
  }

  std::vector<Entry> _entries;
  std::uint64_t _nextToken = 0;
  std::uint64_t _removalSerial = 0;
  int _liveCount = 0;
  int _raiseDepth = 0;
  bool _hasRemovals = false;
};

}  // namespace Engine
