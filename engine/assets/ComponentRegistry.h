#pragma once
// Component types by authored name: how to add one to a node and how to read its fields.
// Registration is explicit (the game calls its registration function at start-up): static
// initialisers in static libraries are dropped when nothing references them.
//
//   registry.Register<Police>("Police");   // Police::ReadFields(FieldReader&) if it has one
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Node.h"

namespace Engine::Assets {

class FieldReader;

class ComponentRegistry {
 public:
  struct Entry {
    std::string name;
    Component& (*add)(Node& node) = nullptr;
    // Null when the type has no authored fields (then any field is an unknown key).
    void (*readFields)(Component& component, FieldReader& fields) = nullptr;
    // The node's first component of this type, or null.
    Component* (*find)(Node& node) = nullptr;
  };

  template <typename T>
  void Register(std::string typeName) {
    static_assert(std::is_base_of_v<Component, T>, "Register<T>: T must derive from Engine::Component");
    static_assert(std::is_default_constructible_v<T>, "Register<T>: T needs a default constructor");
    Entry entry;
    entry.name = typeName;
    entry.add = [](Node& node) -> Component& {
      return node.AddComponent(std::make_unique<T>(), Engine::detail::HooksOf<T>());
    };
    if constexpr (requires(T & t, FieldReader & fields) { t.ReadFields(fields); })
      entry.readFields = [](Component& component, FieldReader& fields) {
        static_cast<T&>(component).ReadFields(fields);
      };
    entry.find = [](Node& node) -> Component* { return node.Get<T>(); };
    Add(std::move(entry));
  }

  bool Has(std::string_view typeName) const { return Find(typeName) != nullptr; }
  // Null for an unknown name. Entries stay where they are while the registry lives.
  const Entry* Find(std::string_view typeName) const;
  // Every registered name, sorted.
  std::vector<std::string> Names() const;
  // For "unknown component type" messages: the few registered names closest to `typeName`
  // ("Police, PoliceCar, Pole"), or all of them when there are only a few.
  std::string ClosestNames(std::string_view typeName, std::size_t count = 3) const;

 private:
  void Add(Entry entry);

  struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  std::unordered_map<std::string, Entry, StringHash, std::equal_to<>> _entries;
};

}  // namespace Engine::Assets
