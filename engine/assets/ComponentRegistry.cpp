#include "engine/assets/ComponentRegistry.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Log.h"

namespace Engine::Assets {

namespace {
// Edit distance, ignoring case: "polise" is one step from "Police".
std::size_t Distance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                        std::tolower(static_cast<unsigned char>(b[j - 1]));
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}
}  // namespace

void ComponentRegistry::Add(Entry entry) {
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
    std::stable_sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
      return Distance(typeName, a) < Distance(typeName, b);
    });
    names.resize(count);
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
