/*
 * Maps authored type names to the functions that add, read and find a component. Register<T> fills
 * an entry and passes it to Add; Find serves lookups, and ClosestNames words the hint for a name
 * that is not registered.
 */
#include "engine/assets/ComponentRegistry.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "engine/assets/EditDistance.h"
#include "engine/core/Log.h"

namespace Engine::Assets {

void ComponentRegistry::Add(Entry entry) {
  // The entry is passed as a copy, so it is still whole for the warning and the move when the name
  // is taken.
  auto [it, inserted] = _entries.try_emplace(entry.name, entry);
  if (!inserted) {
    Log::Warning("ComponentRegistry: component type \"" + entry.name +
                 "\" registered twice; the later one is used");
    it->second = std::move(entry);
  }
}

const ComponentRegistry::Entry* ComponentRegistry::Find(std::string_view typeName) const {
  auto it = _entries.find(typeName);
  return it == _entries.end() ? nullptr : &it->second;
}

std::vector<std::string> ComponentRegistry::Names() const {
  std::vector<std::string> names;
  names.reserve(_entries.size());
  for (const auto& [name, entry] : _entries) names.push_back(name);
  std::sort(names.begin(), names.end());
  return names;
}

std::string ComponentRegistry::ClosestNames(std::string_view typeName, std::size_t count) const {
  std::vector<std::string> names = Names();
  if (names.empty()) return "none registered";
  if (names.size() > count) {
    // Each distance once, not once per comparison.
    std::vector<std::pair<std::size_t, std::string>> ranked;
    ranked.reserve(names.size());
    for (std::string& name : names)
      ranked.emplace_back(detail::EditDistance(typeName, name), std::move(name));
    // Names are already in alphabetical order, and a stable sort keeps that order among equal
    // distances.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    names.clear();
    // count is below the number of names here, so ranked[i] exists.
    for (std::size_t i = 0; i < count; ++i) names.push_back(std::move(ranked[i].second));
  }
  std::string text;
  for (const std::string& name : names) {
    if (!text.empty()) text += ", ";
    text += name;
  }
  if (_entries.size() > count) text += ", ...";
  return text;
}

}  // namespace Engine::Assets
