#pragma once
// The renderer's lists of registered components, added to and taken from in constant time:
// each component keeps its own place in the list (its RegistrySlot), so neither a register
// nor an unregister searches. A level of thousands of floors enables hundreds of thousands
// of renderers while it loads, and a search per add made that load grow with its square.
// Taking an item out moves the last one into its place: the order is not kept.
#include <cstddef>
#include <vector>

namespace Engine {

// Where an item stands in its list. A copy of a registered component is not registered, so
// a copy starts with no place.
class RegistrySlot {
 public:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  RegistrySlot() = default;
  RegistrySlot(const RegistrySlot&) {}
  RegistrySlot& operator=(const RegistrySlot&) { return *this; }

  std::size_t index = kNone;
};

// T gives its slot through `RegistrySlot& Slot()`.
template <typename T>
class RegisteredList {
 public:
  // Adding an item already here does nothing.
  void Add(T& item) {
    if (Contains(item)) return;
    item.Slot().index = _items.size();
    _items.push_back(&item);
  }

  // Removing an item not here does nothing.
  void Remove(T& item) {
    if (!Contains(item)) return;
    const std::size_t index = item.Slot().index;
    T* last = _items.back();
    _items[index] = last;
    last->Slot().index = index;
    _items.pop_back();
    item.Slot().index = RegistrySlot::kNone;
  }

  bool Contains(T& item) const {
    const std::size_t index = item.Slot().index;
    return index < _items.size() && _items[index] == &item;
  }

  std::size_t size() const { return _items.size(); }
  bool empty() const { return _items.empty(); }
  auto begin() const { return _items.begin(); }
  auto end() const { return _items.end(); }

 private:
  std::vector<T*> _items;
};

}  // namespace Engine
