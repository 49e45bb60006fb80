#pragma once
// State behaviour types by authored name. A controller's JSON attaches behaviours to states
// by this name, with authored fields:
//
//   registry.Register<StartAction>("StartAction");   // T::ReadFields(FieldReader&) if it has one
//
//   "behaviours": [{ "type": "BoostState", "downDistance": 12 }]
//
// The authored instance is read once when the controller loads (so field errors surface
// then); each animator gets a copy of it. Types with authored fields must therefore be
// copyable; types without fields are default-constructed per animator.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/animation/StateMachineBehaviour.h"

namespace Engine {

namespace Assets {
class FieldReader;
}

class BehaviourRegistry {
 public:
  struct Entry {
    std::string name;
    std::unique_ptr<StateMachineBehaviour> (*create)() = nullptr;
    // Null when the type has no authored fields.
    void (*readFields)(StateMachineBehaviour& behaviour, Assets::FieldReader& fields) = nullptr;
    // Copies an authored instance; null when the type has no authored fields.
    std::unique_ptr<StateMachineBehaviour> (*clone)(const StateMachineBehaviour& authored) = nullptr;
  };

  template <typename T>
  void Register(std::string typeName) {
    static_assert(std::is_base_of_v<StateMachineBehaviour, T>,
                  "Register<T>: T must derive from Engine::StateMachineBehaviour");
    static_assert(std::is_default_constructible_v<T>, "Register<T>: T needs a default constructor");
    Entry entry;
    entry.name = std::move(typeName);
    entry.create = []() -> std::unique_ptr<StateMachineBehaviour> { return std::make_unique<T>(); };
    if constexpr (requires(T & t, Assets::FieldReader & fields) { t.ReadFields(fields); }) {
      static_assert(
          std::is_copy_constructible_v<T>,
          "Register<T>: a behaviour with authored fields is copied into every animator; make T copyable");
      entry.readFields = [](StateMachineBehaviour& behaviour, Assets::FieldReader& fields) {
        static_cast<T&>(behaviour).ReadFields(fields);
      };
      entry.clone = [](const StateMachineBehaviour& authored) -> std::unique_ptr<StateMachineBehaviour> {
        return std::make_unique<T>(static_cast<const T&>(authored));
      };
    }
    Add(std::move(entry));
  }

  // Null for an unknown name.
  const Entry* Find(std::string_view typeName) const;
  bool Has(std::string_view typeName) const { return Find(typeName) != nullptr; }
  // Every registered name, sorted.
  std::vector<std::string> Names() const;

 private:
  void Add(Entry entry);

  struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  std::unordered_map<std::string, Entry, StringHash, std::equal_to<>> _entries;
};

}  // namespace Engine
