#include "engine/di/Container.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace Engine::Di {

Container::~Container() {
  // Newest first: a later object may use an earlier one while it goes away.
  std::vector<Entry*> owned;
  for (Entry& entry : _entries)
    if (entry.owned) owned.push_back(&entry);
  std::sort(owned.begin(), owned.end(),
            [](const Entry* a, const Entry* b) { return a->creationOrder > b->creationOrder; });
  for (Entry* entry : owned) entry->owned.reset();
}

void Container::BindKeyErased(const void* key, std::string_view name, Binding binding) {
  auto [it, inserted] = _bindings.try_emplace(key, binding);
  if (!inserted) {
    // Rebinding replaces what Resolve returns; the earlier object stays alive and is still
    // initialized with the others.
    Log::Warning("Container: " + std::string(name) + " was bound already; the new binding replaces it");
    it->second = binding;
  }
}

void* Container::Realize(std::size_t index) {
  if (_entries[index].object) return _entries[index].object;
  if (_entries[index].creating) {
    const std::string message = "Container: dependency cycle: " + std::string(_entries[index].typeName) +
                                " needs itself while being created";
    Log::Error(message);
    throw ResolveError(message);
  }
  _entries[index].creating = true;
  void* object = nullptr;
  try {
    // May resolve (and so append to _entries): index, not a reference, across the call.
    object = _entries[index].create(*this);
  } catch (...) {
    _entries[index].creating = false;
    throw;
  }
  Entry& entry = _entries[index];
  entry.creating = false;
  entry.object = object;
  entry.owned.reset(object);
  entry.creationOrder = _nextCreation++;
  return object;
}

void Container::FailMissing(std::string_view typeName) const {
  const std::string message = "Container: nothing is bound under " + std::string(typeName);
  Log::Error(message);
  throw ResolveError(message);
}

void Container::InitializeEntry(std::size_t index) {
  if (!_entries[index].initialize || _entries[index].initialized) return;
  void* object = Realize(index);
  _entries[index].initialized = true;  // before the call: Initialize may call InitializeAll
  _entries[index].initialize(object);
}

void Container::InitializeAllWithLast(std::size_t last) {
  // Objects bound while initializing (by an Initialize) are initialized in the same pass.
  for (std::size_t i = 0; i < _entries.size(); ++i)
    if (i != last) InitializeEntry(i);
  InitializeEntry(last);
}

void Container::InjectNode(Node& node) {
  for (std::size_t i = 0; i < node.ComponentCount(); ++i) {
    Component& component = node.ComponentAt(i);
    if (component._injected) continue;
    component._injected = true;
    component.Inject(*this);
  }
  for (std::size_t i = 0; i < node.ChildCount(); ++i) InjectNode(*node.Child(i));
}

void Container::InjectScene(Scene& scene) {
  for (std::size_t i = 0; i < scene.RootCount(); ++i) InjectNode(*scene.Root(i));
  InjectNode(scene.StagingRoot());
}

}  // namespace Engine::Di
