#pragma once
// Extra English strings for one test (lines a fixture needs that the game does not ship),
// added to the shipped table and taken away again when it goes; the shown language is put
// back too.
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/ui/StringTable.h"

namespace TestSupport {

class ScopedStrings {
 public:
  using Entry = std::pair<std::string, std::vector<std::string>>;

  explicit ScopedStrings(std::initializer_list<Entry> entries) {
    Engine::StringTable& strings = Engine::StringTable::Global();
    _language = strings.LanguageCode();
    const Engine::StringTable::Language* reference = strings.FindLanguage(Engine::StringTable::kReference);
    if (reference) _saved = *reference;
    Engine::StringTable::Language extended = _saved;
    extended.code = std::string(Engine::StringTable::kReference);
    for (const Entry& entry : entries) extended.strings[entry.first] = entry.second;
    strings.Put(std::move(extended));
  }
  ~ScopedStrings() {
    Engine::StringTable& strings = Engine::StringTable::Global();
    strings.Put(_saved);
    strings.SetLanguage(_language);
  }
  ScopedStrings(const ScopedStrings&) = delete;
  ScopedStrings& operator=(const ScopedStrings&) = delete;

 private:
  Engine::StringTable::Language _saved;
  std::string _language;
};

}  // namespace TestSupport
