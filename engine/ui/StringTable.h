#pragma once
// Every text a player reads, by key, in every shipped language. Each language is one file
// `strings/<code>.json` under the assets folder:
//
//   { "name": "Français", "strings": { "hud.level": "NIVEAU {level}",
//                                      "dialogue.caught.police": ["Je te tiens !", ...] } }
//
// A value is a text or a list of alternatives (a phrase that changes from level to level).
// `{name}` in a text is a placeholder the caller fills in (Format). English ("en") is the
// reference: its keys are the keys, and a key another language lacks falls back to its
// English text. Codes starting with "x-" (the pseudo-language "x-pseudo") are for tests and
// tools: loaded, but not offered to players.
//
// One table serves the process (Global): the UI's keyed Text components read it, and a
// language switch re-fills them all at once.
#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace Engine {

struct StringArg {
  std::string_view name;  // without the braces
  std::string_view value;
};

class StringTable {
 public:
  static constexpr std::string_view kReference = "en";

  struct Language {
    std::string code;  // "pt-BR"
    std::string name;  // in the language itself: "Português (Brasil)"
    std::map<std::string, std::vector<std::string>, std::less<>> strings;
  };

  // What the load-time check found in one language against the reference.
  struct Problems {
    std::string code;
    std::vector<std::string> missing;  // reference keys it lacks (English is shown)
    std::vector<std::string> unused;   // keys the reference does not have (never shown)
    // Keys whose alternatives or placeholders differ from the reference's, with why.
    std::vector<std::string> mismatched;
    bool Empty() const { return missing.empty() && unused.empty() && mismatched.empty(); }
  };

  static StringTable& Global();

  // Reads every *.json in `folder` (replacing what was loaded), the reference among them, and
  // keeps the reference language chosen. Throws Assets::AssetError naming the file and the
  // JSON path for a broken file, a bad key or a missing reference.
  void LoadFolder(const std::filesystem::path& folder);
  // One language from its parsed file (`fileName` for messages); replaces one of the same code.
  void AddLanguage(std::string code, const nlohmann::json& document, std::string_view fileName);
  // A language as it is (tests and tools); replaces one of the same code and re-fills the
  // keyed texts.
  void Put(Language language);
  void Clear();

  bool Has(std::string_view code) const { return FindLanguage(code) != nullptr; }
  const Language* FindLanguage(std::string_view code) const;
  // Codes players may choose, the reference first, the others in code order.
  std::vector<std::string> PlayerLanguages() const;
  // Every loaded code, pseudo-languages included.
  std::vector<std::string> AllLanguages() const;
  // The best loaded player language for a list of preferences ("fr-CA", "pt_BR", "de"): an
  // exact code, else the same language in another region; the reference when none matches.
  std::string Match(const std::vector<std::string>& preferred) const;

  // Makes `code` the shown language and re-fills every keyed Text; false (nothing changes)
  // when it is not loaded.
  bool SetLanguage(std::string_view code);
  const std::string& LanguageCode() const { return _current; }
  // Counts language changes and loads; keyed texts compare it with the one they were filled at.
  std::size_t Revision() const { return _revision; }

  bool HasKey(std::string_view key) const;
  // The text of `key` in the shown language, else the reference's, else the key itself;
  // `alternative` picks one of a list (modulo its length).
  const std::string& Get(std::string_view key, std::size_t alternative = 0) const;
  // Every alternative of `key` in the shown language (else the reference's; empty for an
  // unknown key).
  const std::vector<std::string>& Alternatives(std::string_view key) const;
  // How many alternatives `key` has in the shown language (0 for an unknown key).
  std::size_t AlternativeCount(std::string_view key) const;
  // Get with every `{name}` of `args` replaced by its value (unknown placeholders stay).
  std::string Format(std::string_view key, std::initializer_list<StringArg> args,
                     std::size_t alternative = 0) const;
  static std::string Fill(std::string_view pattern, const StringArg* args, std::size_t count);
  // Fill into `out`, in the room it has (a label refilled every level allocates nothing).
  static void FillInto(std::string& out, std::string_view pattern, const StringArg* args, std::size_t count);

  // A reference language is loaded (keys can be checked against it).
  bool Loaded() const { return Has(kReference); }

  // Every language against the reference; also written to the log, one warning a language.
  std::vector<Problems> Check() const;
  // The reference's keys, sorted.
  std::vector<std::string> Keys() const;

  // Lowercase ASCII letters, digits and '_' in dot-separated parts: "menu.hold_to_play".
  static bool IsValidKey(std::string_view key);

 private:
  const std::vector<std::string>* Find(std::string_view key) const;
  void Replace(Language language);

  std::vector<Language> _languages;
  std::string _current{kReference};
  std::size_t _revision = 0;
};

}  // namespace Engine
