/*
 * Reads language files into memory, answers text lookups by key and fills placeholders. A folder
 * load parses each file, validates it into a Language and stores that under its code; lookups then
 * try the chosen language first and the reference second. Whatever changes the shown texts raises
 * the revision and afterwards has the keyed Text components refill themselves, so the table must
 * be in its final state by then. Check compares the loaded languages with the reference and
 * changes nothing in the table.
 */
#include "engine/ui/StringTable.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/assets/AssetError.h"
#include "engine/core/JsonReader.h"
#include "engine/core/Log.h"
#include "engine/ui/Text.h"

namespace Engine {

namespace {

using Assets::AssetError;

std::string PointerTo(std::string_view key) {
  std::string path = "/strings";
  JsonReader::AppendPointerToken(path, key);
  return path;
}

// The placeholders of a text, "{level}" as "level", sorted.
std::set<std::string> Placeholders(std::string_view text) {
  // A set, so order and repetition do not count: "{a} {b} {a}" and "{b} {a}" give equal results. A
  // brace that is never closed ends the search.
  std::set<std::string> names;
  for (std::size_t open = text.find('{'); open != std::string_view::npos; open = text.find('{', open + 1)) {
    const std::size_t close = text.find('}', open);
    if (close == std::string_view::npos) break;
    names.emplace(text.substr(open + 1, close - open - 1));
  }
  return names;
}

// Changes ASCII letters only and does not depend on the C locale; the bytes of other UTF-8
// characters pass through as they are.
std::string Lowercase(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// "pt_BR.UTF-8" -> "pt-br"; the language alone is what comes before the first '-'.
std::string NormalizeLocale(std::string_view locale) {
  // Without a '.' or '@' the search gives npos and substr keeps the whole text; "de_DE@euro" ends
  // as "de-de".
  std::string out = Lowercase(locale.substr(0, locale.find_first_of(".@")));
  std::replace(out.begin(), out.end(), '_', '-');
  return out;
}

// Returns a view into its argument, which must outlive it. A code without '-' comes back whole.
std::string_view LanguagePart(std::string_view code) { return code.substr(0, code.find('-')); }

// Searching backwards from position 0 can only match at the start, which makes this a prefix test.
bool IsPseudo(std::string_view code) { return code.rfind("x-", 0) == 0; }

}  // namespace

StringTable& StringTable::Global() {
  // Built on the first call and then shared by all callers.
  static StringTable table;
  return table;
}

bool StringTable::IsValidKey(std::string_view key) {
  if (key.empty() || key.front() == '.' || key.back() == '.') return false;
  // The last character seen, which catches an empty part in the middle: "a..b" fails at its second
  // dot. Dots at either end are refused above.
  char previous = 0;
  for (const char c : key) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
    if (!allowed || (c == '.' && previous == '.')) return false;
    previous = c;
  }
  return true;
}

// With no language left, lookups find nothing, so the refilled texts show their keys.
void StringTable::Clear() {
  _languages.clear();
  _current = std::string(kReference);
  ++_revision;
  Text::RefreshKeyed();
}

void StringTable::LoadFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  // A folder that cannot be opened sets the error code and yields no files; the load then fails
  // below on the missing reference.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().extension() == ".json" && it->is_regular_file(ec)) files.push_back(it->path());
  // Directory order is unspecified. Sorting makes the load order, and which broken file is
  // reported first, the same on each run.
  std::sort(files.begin(), files.end());
  const std::string folderName = "strings/";
  _languages.clear();
  for (const std::filesystem::path& file : files) {
    const std::string fileName = folderName + file.filename().string();
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) throw AssetError(fileName, "", "cannot read the file");
    JsonSyntaxError syntax;
    const std::optional<nlohmann::json> document = JsonReader::Parse(text.str(), syntax);
    if (!document) throw AssetError(fileName, syntax.jsonPath, syntax.Describe());
    // The file name without its extension is the code: "pt-BR.json" loads as "pt-BR".
    AddLanguage(file.stem().string(), *document, fileName);
  }
  if (!Has(kReference))
    throw AssetError(folderName + std::string(kReference) + ".json", "",
                     "the reference language is missing from " + folder.string());
  // A chosen language that the new folder also has stays chosen; otherwise the table goes back to
  // the reference.
  if (!Has(_current)) _current = std::string(kReference);
  ++_revision;
  Text::RefreshKeyed();
}

// Collects everything in a local Language and stores it only at the end, so a file that throws
// midway leaves the table as it was. It neither raises the revision nor refills the texts;
// LoadFolder does both once, after the last file.
void StringTable::AddLanguage(std::string code, const nlohmann::json& document, std::string_view fileName) {
  if (!document.is_object())
    throw AssetError(fileName, "", "expected an object with \"name\" and \"strings\"");
  // Unknown members are errors, so a misspelt "strings" is reported by its own name.
  for (const auto& [member, value] : document.items())
    if (member != "name" && member != "strings")
      throw AssetError(fileName, "/" + member, "unknown member (expected \"name\" and \"strings\")");
  Language language;
  language.code = std::move(code);
  const auto name = document.find("name");
  if (name == document.end() || !name->is_string() || name->get_ref<const std::string&>().empty())
    throw AssetError(fileName, "/name", "expected the language's own name");
  language.name = name->get<std::string>();
  const auto strings = document.find("strings");
  if (strings == document.end() || !strings->is_object())
    throw AssetError(fileName, "/strings", "expected an object of key: text");
  for (const auto& [key, value] : strings->items()) {
    const std::string path = PointerTo(key);
    if (!IsValidKey(key))
      throw AssetError(fileName, path, "a key is lowercase words joined by dots (menu.hold_to_play)");
    // A single text is stored as a list of one. Lists from a file therefore have at least one
    // entry, which the modulo in Get and the front() in Check need.
    std::vector<std::string> texts;
    if (value.is_string()) {
      texts.push_back(value.get<std::string>());
    } else if (value.is_array() && !value.empty()) {
      for (std::size_t i = 0; i < value.size(); ++i) {
        if (!value[i].is_string())
          throw AssetError(fileName, path + "/" + std::to_string(i), "expected a text");
        texts.push_back(value[i].get<std::string>());
      }
    } else {
      throw AssetError(fileName, path, "expected a text or a non-empty list of alternatives");
    }
    // An empty text would count as found and show as blank, with no fallback to the reference.
    for (std::size_t i = 0; i < texts.size(); ++i)
      if (texts[i].empty())
        throw AssetError(fileName, value.is_array() ? path + "/" + std::to_string(i) : path,
                         "an empty text (leave the key out to fall back to English)");
    language.strings.emplace(key, std::move(texts));
  }
  Replace(std::move(language));
}

// Keeps at most one entry for each code, compared exactly. Adding a new one may reallocate the
// vector, so pointers from FindLanguage must not be kept across this call.
void StringTable::Replace(Language language) {
  const auto same = std::find_if(_languages.begin(), _languages.end(),
                                 [&](const Language& l) { return l.code == language.code; });
  if (same != _languages.end())
    *same = std::move(language);
  else
    _languages.push_back(std::move(language));
}

// Does not run the checks of AddLanguage, so the caller must supply non-empty lists of
// alternatives. The chosen language stays the same, but its texts may be the ones replaced.
void StringTable::Put(Language language) {
  Replace(std::move(language));
  ++_revision;
  Text::RefreshKeyed();
}

// The comparison is case-sensitive; tolerance for "pt_br" and the like belongs to Match.
const StringTable::Language* StringTable::FindLanguage(std::string_view code) const {
  for (const Language& language : _languages)
    if (language.code == code) return &language;
  return nullptr;
}

std::vector<std::string> StringTable::AllLanguages() const {
  std::vector<std::string> codes;
  for (const Language& language : _languages) codes.push_back(language.code);
  // The list itself is in the order of loading and adding, so it is sorted here.
  std::sort(codes.begin(), codes.end());
  return codes;
}

std::vector<std::string> StringTable::PlayerLanguages() const {
  std::vector<std::string> codes;
  if (Has(kReference)) codes.emplace_back(kReference);
  for (const std::string& code : AllLanguages())
    if (code != kReference && !IsPseudo(code)) codes.push_back(code);
  return codes;
}

// Each preference is tried in full, first as an exact code and then by language, before the next
// one. With "en" and "fr" loaded, the list "fr-CA", "en" gives "fr". If several regions of a
// language are loaded, the first in PlayerLanguages order wins. The result is spelt as the table
// has it, not as the system wrote it.
std::string StringTable::Match(const std::vector<std::string>& preferred) const {
  const std::vector<std::string> offered = PlayerLanguages();
  for (const std::string& wanted : preferred) {
    const std::string locale = NormalizeLocale(wanted);
    if (locale.empty()) continue;
    for (const std::string& code : offered)
      if (Lowercase(code) == locale) return code;
    // The same language in another region: "pt-PT" finds "pt-BR", "fr-CA" finds "fr".
    for (const std::string& code : offered)
      if (Lowercase(LanguagePart(code)) == LanguagePart(locale)) return code;
  }
  return std::string(kReference);
}

// Accepts any loaded code, pseudo-languages included. Choosing the current language again succeeds
// without refilling anything.
bool StringTable::SetLanguage(std::string_view code) {
  if (!Has(code)) return false;
  if (_current == code) return true;
  _current = std::string(code);
  ++_revision;
  Text::RefreshKeyed();
  return true;
}

// The single lookup behind Get, Alternatives and AlternativeCount, so all three fall back in the
// same way. The fallback is for the whole list: a translation with fewer alternatives is not
// topped up from the reference.
const std::vector<std::string>* StringTable::Find(std::string_view key) const {
  for (const std::string_view code : {std::string_view(_current), kReference})
    if (const Language* language = FindLanguage(code))
      if (const auto it = language->strings.find(key); it != language->strings.end()) return &it->second;
  return nullptr;
}

// Asks the reference alone: a key that only a translation has gives false.
bool StringTable::HasKey(std::string_view key) const {
  const Language* reference = FindLanguage(kReference);
  return reference && reference->strings.find(key) != reference->strings.end();
}

const std::string& StringTable::Get(std::string_view key, std::size_t alternative) const {
  // Any index is valid: alternative 5 of 3 texts picks index 2.
  if (const std::vector<std::string>* texts = Find(key)) return (*texts)[alternative % texts->size()];
  // Shown as the key: a missing text is visible in play and in screenshots, never blank.
  thread_local std::string unknown;
  // The returned reference is good until the next unknown key on this thread overwrites the
  // string; copy it to keep it longer.
  unknown.assign(key);
  return unknown;
}

const std::vector<std::string>& StringTable::Alternatives(std::string_view key) const {
  // Gives unknown keys something that outlives the call to refer to.
  static const std::vector<std::string> none;
  const std::vector<std::string>* texts = Find(key);
  return texts ? *texts : none;
}

std::size_t StringTable::AlternativeCount(std::string_view key) const {
  const std::vector<std::string>* texts = Find(key);
  return texts ? texts->size() : 0;
}

std::string StringTable::Fill(std::string_view pattern, const StringArg* args, std::size_t count) {
  std::string out;
  FillInto(out, pattern, args, count);
  return out;
}

void StringTable::FillInto(std::string& out, std::string_view pattern, const StringArg* args,
                           std::size_t count) {
  // Clearing comes before the pattern is read, so neither the pattern nor a value may be a view
  // into `out`.
  out.clear();
  std::size_t index = 0;
  while (index < pattern.size()) {
    const std::size_t open = pattern.find('{', index);
    if (open == std::string_view::npos) break;
    const std::size_t close = pattern.find('}', open);
    if (close == std::string_view::npos) break;
    const std::string_view name = pattern.substr(open + 1, close - open - 1);
    // With a count of 0 the search ends at once and each placeholder is copied through, braces
    // included.
    const StringArg* arg =
        std::find_if(args, args + count, [&](const StringArg& a) { return a.name == name; });
    out.append(pattern.substr(index, open - index));
    if (arg != args + count)
      out.append(arg->value);
    else
      out.append(pattern.substr(open, close - open + 1));
    // Goes on after the placeholder in the pattern, so inserted values are not searched: a value
    // of "{x}" appears literally.
    index = close + 1;
  }
  // The text after the last placeholder, or from an unclosed brace onwards; empty when the pattern
  // ended with a placeholder.
  out.append(pattern.substr(index));
}

std::string StringTable::Format(std::string_view key, std::initializer_list<StringArg> args,
                                std::size_t alternative) const {
  return Fill(Get(key, alternative), args.begin(), args.size());
}

std::vector<std::string> StringTable::Keys() const {
  std::vector<std::string> keys;
  if (const Language* reference = FindLanguage(kReference))
    for (const auto& [key, texts] : reference->strings) keys.push_back(key);
  return keys;
}

// Returns one entry for each language besides the reference, including those without problems, so
// callers must test Empty(). Without a reference the result is empty.
std::vector<StringTable::Problems> StringTable::Check() const {
  std::vector<Problems> all;
  const Language* reference = FindLanguage(kReference);
  if (!reference) return all;
  for (const std::string& code : AllLanguages()) {
    if (code == kReference) continue;
    const Language& language = *FindLanguage(code);
    Problems problems;
    problems.code = code;
    for (const auto& [key, texts] : reference->strings) {
      const auto it = language.strings.find(key);
      if (it == language.strings.end()) {
        problems.missing.push_back(key);
        continue;
      }
      // Lists pair up line by line (an officer's line k is answered by the robber's line k).
      if (it->second.size() != texts.size())
        problems.mismatched.push_back(key + ": " + std::to_string(it->second.size()) + " alternatives, " +
                                      std::string(kReference) + " has " + std::to_string(texts.size()));
      // The reference's first alternative sets the expected names for every translated one.
      // Against "LEVEL {level}", a plain "NIVEAU" is a mismatch.
      const std::set<std::string> wanted = Placeholders(texts.front());
      for (const std::string& text : it->second)
        if (Placeholders(text) != wanted) {
          problems.mismatched.push_back(key + ": \"" + text + "\" has other placeholders than " +
                                        std::string(kReference));
          // One report a key is enough, however many of its alternatives differ.
          break;
        }
    }
    for (const auto& [key, texts] : language.strings)
      if (reference->strings.find(key) == reference->strings.end()) problems.unused.push_back(key);
    if (!problems.Empty()) {
      std::string message = "strings/" + code + ".json:";
      // Adds one group to the line and skips empty ones, giving for example "strings/fr.json:
      // unused (1): hud.old;".
      const auto list = [&](const char* what, const std::vector<std::string>& keys) {
        if (keys.empty()) return;
        message += std::string(" ") + what + " (" + std::to_string(keys.size()) + "):";
        for (const std::string& key : keys) message += " " + key;
        message += ";";
      };
      list("missing, shown in English", problems.missing);
      list("unused", problems.unused);
      list("not like English", problems.mismatched);
      Log::Warning(message);
    }
    all.push_back(std::move(problems));
  }
  return all;
}

}  // namespace Engine
