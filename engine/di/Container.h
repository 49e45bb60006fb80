#pragma once
// The dependency container: objects bound under their own type and any number of interfaces
// (one instance for all of them), created lazily when asked for, injected, and initialized in
// one pass with a chosen object last.
//
//   container.BindInstance<Clock, ITime>(clock);   // not owned
//   container.Bind<Store, IStore>();               // owned, made on first Resolve
//   container.BindSettings(GameSettings{});        // unless GameSettings is bound already
//   container.InjectScene(scene);                  // Component::Inject on every component
//   container.InitializeAll<GameStatesManager>();
//
// An injectable class lists its dependencies in `void Inject(Engine::Di::Container&)` and
// calls Resolve there; the container calls it on every object it creates.
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace Engine {
class Scene;
class Node;
class Component;
}  // namespace Engine

namespace Engine::Di {

// Resolve<T>() of a type nothing is bound under, or a dependency cycle while creating one.
class ResolveError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace detail {
// A readable name of T for error messages, from the compiler's function signature.
template <typename T>
std::string_view TypeName() {
  std::string_view signature = __PRETTY_FUNCTION__;
  const std::size_t start = signature.find("T = ");
  if (start == std::string_view::npos) return signature;
  signature.remove_prefix(start + 4);
  const std::size_t end = signature.find_first_of(";]");
  return signature.substr(0, end);
}
// One address per type for the whole program (inline templates are merged by the linker).
template <typename T>
const void* TypeKey() {
  static const char key = 0;
  return &key;
}
}  // namespace detail

class Container {
 public:
  Container() = default;
  // Owned objects are destroyed newest first.
  ~Container();
  Container(const Container&) = delete;
  Container& operator=(const Container&) = delete;

  // `instance` (not owned) under T and each of Interfaces.
  template <typename T, typename... Interfaces>
  T& BindInstance(T& instance) {
    const std::size_t entry = AddEntry<T>(&instance, nullptr);
    BindKeys<T, T, Interfaces...>(entry);
    return instance;
  }

  // T, owned, created on the first Resolve of T or of one of Interfaces, with T(Container&)
  // when T has that constructor, else T(); Inject(Container&) runs right after.
  template <typename T, typename... Interfaces>
  void Bind() {
    static_assert(std::is_constructible_v<T, Container&> || std::is_default_constructible_v<T>,
                  "Bind<T>: T needs T() or T(Engine::Di::Container&)");
    const std::size_t entry = AddEntry<T>(nullptr, &Create<T>);
    BindKeys<T, T, Interfaces...>(entry);
  }

  // A settings record (an owned copy), unless T is bound already: then the bound one wins,
  // so a test or a tool can provide its own settings before the game binds the defaults.
  template <typename T>
  T& BindSettings(T value) {
    if (T* bound = TryResolve<T>()) return *bound;
    T* object = new T(std::move(value));
    const std::size_t entry = AddEntry<T>(object, nullptr);
    _entries[entry].owned = Owned(object, [](void* p) { delete static_cast<T*>(p); });
    _entries[entry].creationOrder = _nextCreation++;
    BindKeys<T, T>(entry);
    return *object;
  }

  // The object bound under T; throws ResolveError (after logging it) when there is none.
  template <typename T>
  T& Resolve() {
    if (T* object = TryResolve<T>()) return *object;
    FailMissing(detail::TypeName<T>());
  }
  // Null when nothing is bound under T. Creates a lazily bound object.
  template <typename T>
  T* TryResolve() {
    auto it = _bindings.find(detail::TypeKey<T>());
    if (it == _bindings.end()) return nullptr;
    return static_cast<T*>(it->second.cast(Realize(it->second.entry)));
  }
  template <typename T>
  bool IsBound() const {
    return _bindings.count(detail::TypeKey<T>()) != 0;
  }

  // Component::Inject on every component of the scene not injected yet, inactive nodes and
  // the staging root included. With Scene::SetInjector(&container), components attached
  // later are injected as they are added; no component is injected twice.
  void InjectScene(Scene& scene);
  void InjectNode(Node& node);

  // Initialize() on every bound object that has one, in binding order, with the object bound
  // under Last at the very end. Lazily bound objects are created for it. Each object is
  // initialized once, however often this is called.
  // The same, with no object that must come last (tools, the showcase).
  void InitializeAll() {
    for (std::size_t i = 0; i < _entries.size(); ++i) InitializeEntry(i);
  }
  template <typename Last>
  void InitializeAll() {
    auto it = _bindings.find(detail::TypeKey<Last>());
    if (it == _bindings.end()) FailMissing(detail::TypeName<Last>());
    InitializeAllWithLast(it->second.entry);
  }

 private:
  using Owned = std::unique_ptr<void, void (*)(void*)>;
  struct Entry {
    std::string_view typeName;
    void* object = nullptr;                 // the T, once it exists
    void* (*create)(Container&) = nullptr;  // lazily bound types
    void (*initialize)(void*) = nullptr;    // T::Initialize, when T has it
    Owned owned{nullptr, [](void*) {}};
    std::size_t creationOrder = 0;
    bool creating = false;
    bool initialized = false;
  };
  struct Binding {
    std::size_t entry;
    void* (*cast)(void*);  // T* as void* -> Interface* as void*
  };

  template <typename T>
  static void* Create(Container& container) {
    T* object;
    if constexpr (std::is_constructible_v<T, Container&>)
      object = new T(container);
    else
      object = new T();
    if constexpr (requires(T & t, Container & c) { t.Inject(c); }) object->Inject(container);
    return object;
  }

  template <typename T>
  std::size_t AddEntry(void* object, void* (*create)(Container&)) {
    Entry entry;
    entry.typeName = detail::TypeName<T>();
    entry.object = object;
    entry.create = create;
    if constexpr (requires(T & t) { t.Initialize(); })
      entry.initialize = [](void* p) { static_cast<T*>(p)->Initialize(); };
    if (create) {
      // Ownership is taken as soon as the object exists (see Realize).
      entry.owned = Owned(nullptr, [](void* p) { delete static_cast<T*>(p); });
    }
    _entries.push_back(std::move(entry));
    return _entries.size() - 1;
  }

  template <typename T, typename... Keys>
  void BindKeys(std::size_t entry) {
    (BindKey<Keys>(entry,
                   [](void* p) -> void* {
                     static_assert(std::is_base_of_v<Keys, T> || std::is_same_v<Keys, T>,
                                   "bound interfaces must be bases of the bound type");
                     return static_cast<Keys*>(static_cast<T*>(p));
                   }),
     ...);
  }
  template <typename Key>
  void BindKey(std::size_t entry, void* (*cast)(void*)) {
    BindKeyErased(detail::TypeKey<Key>(), detail::TypeName<Key>(), Binding{entry, cast});
  }

  void BindKeyErased(const void* key, std::string_view name, Binding binding);
  void* Realize(std::size_t entry);
  void InitializeAllWithLast(std::size_t last);
  void InitializeEntry(std::size_t entry);
  [[noreturn]] void FailMissing(std::string_view typeName) const;

  std::vector<Entry> _entries;  // binding order
  std::unordered_map<const void*, Binding> _bindings;
  std::size_t _nextCreation = 1;
};

}  // namespace Engine::Di
