/*
 * Stores one entry per authored name, handed over by Register<T> through Add, for Find to look up.
 * Registering a name again assigns over the entry in place.
 */
#include "engine/animation/BehaviourRegistry.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace Engine {

void BehaviourRegistry::Add(Entry entry) {
  // A copy, so that the key does not refer to the name inside the entry being moved.
  const std::string name = entry.name;
  if (_entries.count(name))
    Log::Warning("BehaviourRegistry: \"" + name + "\" registered again; the new type wins");
  _entries.insert_or_assign(name, std::move(entry));
}

const BehaviourRegistry::Entry* BehaviourRegistry::Find(std::string_view typeName) const {
  auto it = _entries.find(typeName);
  return it == _entries.end() ? nullptr : &it->second;
}

std::vector<std::string> BehaviourRegistry::Names() const {
  std::vector<std::string> names;
  for (const auto& [name, entry] : _entries) names.push_back(name);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace Engine
