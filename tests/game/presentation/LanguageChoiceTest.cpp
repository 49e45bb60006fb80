// Which language a launch shows: --lang, else the saved choice while the game still has it,
// else the system's preferences; and the choice's entry in the save.
#include <unistd.h>

#include <filesystem>
#include <memory>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/storage/KeyValueStore.h"
#include "engine/ui/StringTable.h"
#include "game/foundation/DataSaver.h"
#include "game/presentation/settings/LanguageChoice.h"

using Packages::UI::LanguageChoice;

TEST(LanguageChoiceTest, ForcedThenSavedThenPreferredThenEnglish) {
  const Engine::StringTable& strings = Engine::StringTable::Global();  // the shipped languages
  struct Case {
    const char* forced;
    const char* saved;
    std::vector<std::string> preferred;
    const char* shown;
  };
  const Case cases[] = {
      {"ru", "fr", {"de-DE"}, "ru"}, {"", "fr", {"de-DE"}, "fr"},      {"", "", {"de-DE"}, "de"},
      {"", "xx", {"tr-TR"}, "tr"},  // a saved language no longer shipped is passed over
      {"", "", {"ja-JP"}, "en"},     {"x-pseudo", "", {}, "x-pseudo"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LanguageChoice::Choose(strings, c.forced, c.saved, c.preferred), c.shown)
        << c.forced << "/" << c.saved;
}

TEST(LanguageChoiceTest, TheChoiceIsKeptUnderItsOwnKey) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("rappel-language-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  {
    Engine::KeyValueStore store(folder / "save.json");
    Others::DataSaver::SetStore(&store);
    EXPECT_EQ(LanguageChoice::Saved(), "");
    ASSERT_TRUE(LanguageChoice::Save("pt-BR"));
    EXPECT_EQ(LanguageChoice::Saved(), "pt-BR");
    // The entry is the JSON of the record, hex-encoded like every other.
    EXPECT_EQ(store.GetString("Language"), Others::DataSaver::Encrypt(R"({"code":"pt-BR"})"));
    store.SetString("Language", Others::DataSaver::Encrypt(R"({"code":7})"));
    EXPECT_EQ(LanguageChoice::Saved(), "") << "an entry that does not read is no choice";
    Others::DataSaver::SetStore(nullptr);
  }
  std::filesystem::remove_all(folder);
}
