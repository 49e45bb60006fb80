// The language row of the settings on the shipped scene: a tap shows the next language in
// every text at once, shown or hidden, and the choice comes back at the next launch; --lang
// shows another without touching the choice.
#include <string>

#include <gtest/gtest.h>

#include "GameFixture.h"
#include "engine/ui/StringTable.h"
#include "engine/ui/Text.h"
#include "game/presentation/settings/LanguageChoice.h"

namespace {

struct LanguageSwitchTest : E2e::GameFixture {
  void TearDown() override {
    GameFixture::TearDown();
    Engine::StringTable::Global().SetLanguage("en");
  }
  // The gear and the language row, in pixels from the bottom-left of the 540 x 960 picture.
  static constexpr glm::vec2 kGear{66.0f, 894.0f};
  static constexpr glm::vec2 kLanguageRow{72.0f, 520.0f};

  std::string HiddenLabel(std::initializer_list<const char*> path) const {
    Engine::Node* node = Find("UI");
    for (const char* name : path) node = node ? node->FindChild(name) : nullptr;
    return node ? node->Get<Engine::Text>()->text : "(none)";
  }
  void OpenSettings() {
    Frames(5);
    Tap(kGear);
    Frames(70);  // the menu's open animation
  }
};

}  // namespace

TEST_F(LanguageSwitchTest, ATapShowsTheNextLanguageEverywhereAndItIsKept) {
  levels = nlohmann::json::array({nlohmann::json::parse(R"({ "floors": 4, "obstacles": [] })")});
  Launch();
  ASSERT_EQ(Engine::StringTable::Global().LanguageCode(), "en");
  EXPECT_EQ(Label("UI/Menu/Start/Prompt/Label"), "HOLD TO PLAY");
  OpenSettings();
  ASSERT_TRUE(Find("UI/Menu/Settings/Language")) << "the row shows with the open menu";
  EXPECT_EQ(Label("UI/Menu/Settings/Language/Value"), "English");
  Tap(kLanguageRow);
  EXPECT_EQ(Engine::StringTable::Global().LanguageCode(), "de");
  EXPECT_EQ(Label("UI/Menu/Start/Prompt/Label"), "HALTEN ZUM SPIELEN");
  EXPECT_EQ(Label("UI/Menu/Settings/Sound/Label"), "TON");
  EXPECT_EQ(Label("UI/Menu/Settings/Language/Value"), "Deutsch");
  EXPECT_EQ(Label("UI/Menu/Settings/Language/Code"), "DE");
  EXPECT_EQ(HiddenLabel({"GameOver", "Card", "Retry", "Label"}), "NOCHMAL") << "a hidden card follows too";
  EXPECT_EQ(Packages::UI::LanguageChoice::Saved(), "de");
  Tap(kLanguageRow);
  EXPECT_EQ(Label("UI/Menu/Settings/Language/Value"), "Español");
  EXPECT_EQ(Top(), States::State::Menu) << "a tap on the row does not start the run";

  Launch();  // the next launch, on the same save
  EXPECT_EQ(Engine::StringTable::Global().LanguageCode(), "es");
  EXPECT_EQ(Label("UI/Menu/Start/Prompt/Label"), "MANTÉN PARA JUGAR");

  lang = "ru";
  Launch();
  EXPECT_EQ(Label("UI/HUD/Level"), "УРОВЕНЬ 1");
  EXPECT_EQ(Packages::UI::LanguageChoice::Saved(), "es") << "--lang shows, it does not choose";
}

// Every player language comes round, and then English again; the pseudo-language is passed
// over (shown by --lang, the next tap goes to the first).
TEST_F(LanguageSwitchTest, TapsGoRoundThePlayerLanguages) {
  levels = nlohmann::json::array({nlohmann::json::parse(R"({ "floors": 4, "obstacles": [] })")});
  lang = "x-pseudo";
  Launch();
  OpenSettings();
  std::vector<std::string> seen;
  for (int i = 0; i < 9; ++i) {
    Tap(kLanguageRow);
    seen.push_back(Engine::StringTable::Global().LanguageCode());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"en", "de", "es", "fr", "it", "pt-BR", "ru", "tr", "en"}));
}
