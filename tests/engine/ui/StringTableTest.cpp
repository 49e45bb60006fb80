// The string table: loading and its errors, the fallback to English, placeholders, the choice
// among a player's preferred languages, the load-time check, and keyed texts that follow a
// change of language.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/assets/AssetError.h"
#include "engine/core/Log.h"
#include "engine/ui/StringTable.h"
#include "engine/ui/Text.h"

using Engine::StringTable;

namespace {

// A small table of its own: the process's shipped one is left alone.
StringTable Sample() {
  // The gaps matter: fr lacks menu.only_english, while pt-BR and x-pseudo have only hud.level. The
  // tests below rely on them for the fallback and the check, so a key added here can change what
  // they expect.
  StringTable table;
  table.AddLanguage("en", nlohmann::json::parse(R"({ "name": "English", "strings": {
      "hud.level": "LEVEL {level}", "menu.start": "START", "menu.only_english": "HI",
      "lines.roof": ["One", "Two", "Three"] } })"),
                    "strings/en.json");
  table.AddLanguage("fr", nlohmann::json::parse(R"({ "name": "Français", "strings": {
      "hud.level": "NIVEAU {level}", "menu.start": "JOUER", "lines.roof": ["Un", "Deux", "Trois"] } })"),
                    "strings/fr.json");
  table.AddLanguage("pt-BR", nlohmann::json::parse(R"({ "name": "Português", "strings": {
      "hud.level": "NÍVEL {level}" } })"),
                    "strings/pt-BR.json");
  table.AddLanguage("x-pseudo", nlohmann::json::parse(R"({ "name": "Pseudo", "strings": {
      "hud.level": "[ĻÉVÉĻ {level}]" } })"),
                    "strings/x-pseudo.json");
  return table;
}

struct StringFolder : testing::Test {
  // The process id and the test's name keep the folder apart, so test processes running side by
  // side do not delete each other's files.
  std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                 ("rappel-strings-" + std::to_string(::getpid()) + "-" +
                                  testing::UnitTest::GetInstance()->current_test_info()->name());
  StringFolder() { std::filesystem::create_directories(folder); }
  ~StringFolder() override { std::filesystem::remove_all(folder); }
  // The stream is a temporary that closes at the end of the statement, so the text is written out
  // before a load reads it. Writing a name again replaces the content.
  void Write(const std::string& name, const std::string& text) { std::ofstream(folder / name) << text; }
};

}  // namespace

TEST(StringTableTest, ShowsTheLanguageAndFallsBackToEnglishThenToTheKey) {
  StringTable table = Sample();
  EXPECT_EQ(table.Get("menu.start"), "START");
  ASSERT_TRUE(table.SetLanguage("fr"));
  EXPECT_EQ(table.LanguageCode(), "fr");
  EXPECT_EQ(table.Get("menu.start"), "JOUER");
  EXPECT_EQ(table.Get("menu.only_english"), "HI") << "a key French lacks shows in English";
  EXPECT_EQ(table.Get("menu.nobody"), "menu.nobody") << "an unknown key shows itself, never a blank";
  EXPECT_FALSE(table.SetLanguage("de"));
  EXPECT_EQ(table.LanguageCode(), "fr") << "an unknown language changes nothing";
  // Alternatives: picked modulo their count, in the shown language.
  EXPECT_EQ(table.Get("lines.roof", 1), "Deux");
  // There are three alternatives, and 1 % 3 and 4 % 3 are both 1, the second text. A caller can
  // therefore pass a counter that keeps growing.
  EXPECT_EQ(table.Get("lines.roof", 4), "Deux");
  EXPECT_EQ(table.AlternativeCount("lines.roof"), 3u);
  // Get hands back an unknown key, but its count is 0, so a caller must test the count before
  // dividing by it.
  EXPECT_EQ(table.AlternativeCount("menu.nobody"), 0u);
}

TEST(StringTableTest, PlaceholdersAreFilledByName) {
  StringTable table = Sample();
  EXPECT_EQ(table.Format("hud.level", {{"level", "2147483647"}}), "LEVEL 2147483647");
  const Engine::StringArg args[] = {{"a", "1"}, {"b", "22"}};
  struct Case {
    const char* pattern;
    const char* filled;
  };
  // Placeholders may repeat and come in any order: {b}{a}{b} gives 22, 1, 22. A name without an
  // argument or a brace that never closes stays as written, so the mistake can be seen in the
  // text.
  const Case cases[] = {
      {"{a} and {b}", "1 and 22"},
      {"%{a}", "%1"},
      {"{b}{a}{b}", "22122"},
      {"{other} stays", "{other} stays"},
      {"open { never closes", "open { never closes"},
      {"", ""},
  };
  // Fill is static and needs no table. The 2 is the length of args and has to change with it.
  for (const Case& c : cases) EXPECT_EQ(StringTable::Fill(c.pattern, args, 2), c.filled) << c.pattern;
}

TEST(StringTableTest, PreferredLanguagesFindTheBestOffered) {
  const StringTable table = Sample();
  struct Case {
    std::vector<std::string> preferred;
    const char* chosen;
  };
  // Match ignores case, treats _ like - and drops what follows the dot. If the region is not
  // offered the language alone decides, so pt-PT gets pt-BR. An empty list gives the reference.
  const Case cases[] = {
      {{"fr-FR"}, "fr"},           // the same language in a region
      {{"pt_BR.UTF-8"}, "pt-BR"},  // a POSIX locale name
      {{"PT-br"}, "pt-BR"},        // any case
      {{"pt-PT"}, "pt-BR"},        // the language's one region offered
      {{"ja", "fr"}, "fr"},        // the first one offered, in order
      {{"de", "ja"}, "en"},        // none offered: the reference
      {{}, "en"},
      {{"x-pseudo"}, "en"},  // the pseudo-language is never chosen for a player
      {{"C"}, "en"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(table.Match(c.preferred), c.chosen) << testing::PrintToString(c.preferred);
  // x-pseudo is loaded in the table but not offered here either.
  EXPECT_EQ(table.PlayerLanguages(), (std::vector<std::string>{"en", "fr", "pt-BR"}));
}

TEST(StringTableTest, TheCheckNamesWhatEachLanguageLacksOrAddsOrChanges) {
  StringTable table = Sample();
  // German differs in three ways: hud.level has lost {level}, lines.roof has two texts instead of
  // three, and menu.extra is unknown to English. No key is missing.
  table.AddLanguage("de", nlohmann::json::parse(R"({ "name": "Deutsch", "strings": {
      "hud.level": "LEVEL", "menu.start": "LOS", "menu.only_english": "HALLO", "menu.extra": "ÜBRIG",
      "lines.roof": ["Eins", "Zwei"] } })"),
                    "strings/de.json");
  Engine::LogCapture log;
  const std::vector<StringTable::Problems> problems = table.Check();
  ASSERT_EQ(problems.size(), 4u);  // every language but the reference
  // de was added last but comes first, so the results do not follow the order of adding. The fixed
  // indices here depend on that order.
  const auto& de = problems[0];
  EXPECT_EQ(de.code, "de");
  EXPECT_TRUE(de.missing.empty());
  EXPECT_EQ(de.unused, std::vector<std::string>{"menu.extra"});
  ASSERT_EQ(de.mismatched.size(), 2u);
  EXPECT_NE(de.mismatched[0].find("hud.level"), std::string::npos) << "a placeholder dropped";
  EXPECT_NE(de.mismatched[1].find("lines.roof: 2 alternatives, en has 3"), std::string::npos);
  const auto& fr = problems[1];
  EXPECT_EQ(fr.code, "fr");
  EXPECT_EQ(fr.missing, std::vector<std::string>{"menu.only_english"});
  EXPECT_TRUE(fr.unused.empty() && fr.mismatched.empty());
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning,
                           "strings/fr.json: missing, shown in English (1): menu.only_english"));
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "strings/de.json:"));
}

TEST_F(StringFolder, BrokenFilesNameTheFileAndThePath) {
  struct Case {
    const char* what;
    const char* text;
    const char* expected;
  };
  // Each expected text is part of the error message: the file, then a path of member names and
  // list positions counted from 0, so /strings/menu.start/1 is the second entry of the list.
  const Case cases[] = {
      {"not JSON", "{ \"name\": ", "strings/fr.json: "},
      {"no name", R"({ "strings": {} })", "strings/fr.json: /name:"},
      {"no strings", R"({ "name": "Français" })", "strings/fr.json: /strings:"},
      {"an unknown member", R"({ "name": "F", "strings": {}, "extra": 1 })", "strings/fr.json: /extra:"},
      {"a key in capitals", R"({ "name": "F", "strings": { "Menu.Start": "X" } })",
       "strings/fr.json: /strings/Menu.Start:"},
      {"a key with an empty part", R"({ "name": "F", "strings": { "menu..start": "X" } })",
       "/strings/menu..start:"},
      {"a number", R"({ "name": "F", "strings": { "menu.start": 3 } })", "/strings/menu.start:"},
      {"an empty text", R"({ "name": "F", "strings": { "menu.start": "" } })", "/strings/menu.start:"},
      {"an empty list", R"({ "name": "F", "strings": { "menu.start": [] } })", "/strings/menu.start:"},
      {"a number in a list", R"({ "name": "F", "strings": { "menu.start": ["A", 2] } })",
       "/strings/menu.start/1:"},
  };
  // A good reference file, so that the error can only come from fr.json.
  Write("en.json", R"({ "name": "English", "strings": { "menu.start": "START" } })");
  for (const Case& c : cases) {
    Write("fr.json", c.text);
    StringTable table;
    try {
      table.LoadFolder(folder);
      // Reached only if the load did not throw. An exception of another type is not caught below
      // and fails the test as well.
      ADD_FAILURE() << c.what << ": loaded";
    } catch (const Engine::Assets::AssetError& error) {
      EXPECT_NE(std::string(error.what()).find(c.expected), std::string::npos)
          << c.what << ": " << error.what();
    }
  }
  // Without the reference nothing can fall back.
  std::filesystem::remove(folder / "en.json");
  // The last case left a broken fr.json. With a good one in its place, the absent en.json is the
  // only reason left to throw.
  Write("fr.json", R"({ "name": "Français", "strings": {} })");
  StringTable table;
  EXPECT_THROW(table.LoadFolder(folder), Engine::Assets::AssetError);
}

TEST_F(StringFolder, AFolderLoadsEveryLanguageAndKeepsTheShownOneWhenItStays) {
  Write("en.json", R"({ "name": "English", "strings": { "menu.start": "START" } })");
  Write("fr.json", R"({ "name": "Français", "strings": { "menu.start": "JOUER" } })");
  // A file that is not a language table must be passed over, not reported as broken JSON.
  Write("notes.txt", "not a language");
  StringTable table;
  table.LoadFolder(folder);
  EXPECT_EQ(table.AllLanguages(), (std::vector<std::string>{"en", "fr"}));
  ASSERT_TRUE(table.SetLanguage("fr"));
  // Loading again replaces the languages instead of adding to them: French stays shown while
  // fr.json is there, and once the file is deleted the next load drops it.
  table.LoadFolder(folder);
  EXPECT_EQ(table.LanguageCode(), "fr");
  std::filesystem::remove(folder / "fr.json");
  table.LoadFolder(folder);
  EXPECT_EQ(table.LanguageCode(), "en") << "a language that went away falls back to the reference";
}

// The shipped table (the tests' own TestMain loads it): keyed texts change with the language
// at once, shown or hidden, with their placeholders; a fixed text stays.
TEST(StringTableTest, KeyedTextsFollowEveryLanguageChange) {
  // The whole process shares this table, so the test has to end in English, as its last
  // SetLanguage does, or later tests would read other texts.
  StringTable& strings = StringTable::Global();
  ASSERT_TRUE(strings.Has("fr") && strings.Has("ru"));
  Engine::Text level, title, fixed;
  // The text keeps its key and the value 12, because each change of language below fills the new
  // pattern without another SetKey.
  level.SetKey("hud.level", {{"level", "12"}});
  title.SetKey("menu.hold_to_play");
  fixed.SetText("12:30");
  EXPECT_EQ(level.text, "LEVEL 12");
  ASSERT_TRUE(strings.SetLanguage("ru"));
  EXPECT_EQ(level.text, "УРОВЕНЬ 12");
  EXPECT_EQ(title.text, strings.Get("menu.hold_to_play"));
  EXPECT_EQ(fixed.text, "12:30");
  title.SetText("typed in");  // a fixed text forgets its key
  ASSERT_TRUE(strings.SetLanguage("fr"));
  EXPECT_EQ(level.text, "NIVEAU 12");
  EXPECT_EQ(title.text, "typed in");
  ASSERT_TRUE(strings.SetLanguage("en"));
  {
    // A keyed text is refilled on each change of language, so its destruction has to end that.
    // Otherwise the two changes after this block would write to an object that is gone.
    Engine::Text gone;
    gone.SetKey("menu.title");
  }  // a text that went away is not refilled
  ASSERT_TRUE(strings.SetLanguage("de"));
  ASSERT_TRUE(strings.SetLanguage("en"));
  EXPECT_EQ(level.text, "LEVEL 12");
}
