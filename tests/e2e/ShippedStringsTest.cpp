// The shipped languages: every one has every English key and no other, lists and
// placeholders like English's; every English key is used by the game; the font draws every
// character of every language.
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/ui/Font.h"
#include "engine/ui/StringTable.h"
#include "engine/ui/Text.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSource = RAPPEL_SOURCE_DIR;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

Engine::StringTable Shipped() {
  Engine::StringTable table;
  table.LoadFolder(kSource / "assets/strings");
  return table;
}

// Every "key" an authored file names, anywhere in it.
void CollectKeys(const nlohmann::json& json, std::set<std::string>& keys) {
  if (json.is_object()) {
    for (const auto& [name, value] : json.items()) {
      if (name == "key" && value.is_string()) keys.insert(value.get<std::string>());
      CollectKeys(value, keys);
    }
  } else if (json.is_array()) {
    for (const auto& value : json) CollectKeys(value, keys);
  }
}

}  // namespace

TEST(ShippedStringsTest, EveryLanguageHasEveryKeyAndNoOther) {
  const Engine::StringTable table = Shipped();
  EXPECT_EQ(table.PlayerLanguages(),
            (std::vector<std::string>{"en", "de", "es", "fr", "it", "pt-BR", "ru", "tr"}));
  EXPECT_TRUE(table.Has("x-pseudo"));
  for (const Engine::StringTable::Problems& problems : table.Check()) {
    for (const std::string& key : problems.missing) ADD_FAILURE() << problems.code << ": missing " << key;
    for (const std::string& key : problems.unused) ADD_FAILURE() << problems.code << ": unused " << key;
    for (const std::string& why : problems.mismatched) ADD_FAILURE() << problems.code << ": " << why;
  }
}

// A key nobody names is a text no player sees (and a translator's time lost); a key named
// in authored data that English lacks would show as itself.
TEST(ShippedStringsTest, EveryEnglishKeyIsUsedAndEveryUsedKeyExists) {
  const Engine::StringTable table = Shipped();
  std::set<std::string> authored;
  for (const auto& entry : fs::recursive_directory_iterator(kSource / "assets")) {
    if (entry.path().extension() != ".json" || entry.path().parent_path().filename() == "strings") continue;
    CollectKeys(nlohmann::json::parse(ReadAll(entry.path()), nullptr, false), authored);
  }
  for (const std::string& key : authored)
    EXPECT_TRUE(table.HasKey(key)) << "authored, not in en.json: " << key;
  std::string code;
  for (const char* folder : {"game", "app"})
    for (const auto& entry : fs::recursive_directory_iterator(kSource / folder))
      // The page's shell (app/web/index.html) shows a few words of its own before the game.
      if (entry.path().extension() == ".cpp" || entry.path().extension() == ".h" ||
          entry.path().extension() == ".html")
        code += ReadAll(entry.path());
  for (const std::string& key : table.Keys())
    EXPECT_TRUE(authored.count(key) || code.find('"' + key + '"') != std::string::npos)
        << "en.json: " << key << " is used nowhere";
}

TEST(ShippedStringsTest, TheFontDrawsEveryCharacterOfEveryLanguage) {
  Engine::Font font;
  std::string error;
  ASSERT_TRUE(font.LoadFromFile((kSource / "assets/fonts/DejaVuSans-Bold.ttf").string(), error)) << error;
  const Engine::StringTable table = Shipped();
  for (const std::string& code : table.AllLanguages()) {
    const Engine::StringTable::Language& language = *table.FindLanguage(code);
    std::set<char32_t> missing;
    for (const auto& [key, texts] : language.strings)
      for (const std::string& text : texts)
        for (std::size_t i = 0; i < text.size();) {
          const char32_t c = Engine::DecodeUtf8(text, i);
          if (c != U'\n' && !font.Has(c)) missing.insert(c);
        }
    for (const std::string& text : {language.name})
      for (std::size_t i = 0; i < text.size();)
        if (const char32_t c = Engine::DecodeUtf8(text, i); !font.Has(c)) missing.insert(c);
    for (const char32_t c : missing)
      ADD_FAILURE() << code << ": no glyph for U+" << std::hex << std::uppercase
                    << static_cast<std::uint32_t>(c);
  }
  EXPECT_TRUE(font.Has(Engine::TextLayout::kEllipsis));
  for (const char32_t c : {U'Ж', U'ё', U'Ω', U'ğ', U'İ', U'ı', U'ş', U'\u00A0'}) EXPECT_TRUE(font.Has(c));
}
