// Every text of every language (the pseudo-language too) in its box on the shipped scene, at
// a small and a large phone's size and at both text scales: the labels of the menu, the HUD,
// the settings and the result cards (hidden ones laid out as they will be shown), the
// headlines code puts on the game-over card, and every line of every phrase in a speech
// bubble. A text may shrink to fit; one that still does not fit is cut, and that fails here,
// naming the language and the key.
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameFixture.h"
#include "engine/assets/Prefab.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/StringTable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/foundation/PoolManager.h"
#include "game/run/dialogue/DialogueCloud.h"
#include "game/run/dialogue/DialogueSystem.h"
#include "support/ScopedStrings.h"

namespace {

using Engine::StringTable;
using Engine::Text;

// The largest values a placeholder is filled with in play (levels run into the thousands).
void FillSample(Text& text) {
  const std::string key = text.Key();
  if (key == "hud.level") text.SetKey(key, {{"level", "9999"}});
  if (key == "gameover.completed") text.SetKey(key, {{"percent", "100"}});
}

// Lays out every rect below `node`, shown or hidden, as it will be when shown.
void LayOutAll(Engine::Node& node, glm::vec2 size, glm::vec2 pivot) {
  for (std::size_t i = 0; i < node.ChildCount(); ++i) {
    Engine::Node& child = *node.Child(i);
    if (auto* rect = child.Get<Engine::RectTransform>()) {
      rect->ApplyLayout(size, pivot);
      LayOutAll(child, rect->SizeIn(size), rect->pivot);
    } else {
      LayOutAll(child, size, pivot);
    }
  }
}

void CollectTexts(Engine::Node& node, std::vector<Text*>& texts) {
  if (Text* text = node.Get<Text>(); text && !text->Key().empty()) texts.push_back(text);
  for (std::size_t i = 0; i < node.ChildCount(); ++i) CollectTexts(*node.Child(i), texts);
}

void CollectCanvases(Engine::Node& node, std::vector<Engine::Canvas*>& canvases) {
  if (auto* canvas = node.Get<Engine::Canvas>()) canvases.push_back(canvas);
  for (std::size_t i = 0; i < node.ChildCount(); ++i) CollectCanvases(*node.Child(i), canvases);
}

struct TextFitInEveryLanguageTest : E2e::GameFixture {
  void TearDown() override {
    Text::SetTextScale(1.0f);
    StringTable::Global().SetLanguage("en");
    GameFixture::TearDown();
  }

  void LayOut() {
    Engine::Scene& scene = session->GetScene();
    scene.FindSystem<Engine::UiSystem>()->Layout();
    for (Engine::Canvas* canvas : canvases)
      LayOutAll(canvas->GetNode(), canvas->Size(), Engine::Canvas::kPivot);
  }
  void ExpectFits(const Text& text, const std::string& where) {
    const Engine::TextLayout& layout = text.Fitted();
    checked.insert(text.Key());
    if (layout.Cut()) ADD_FAILURE() << where << " " << text.Key() << ": \"" << text.text << "\" is cut";
  }

  std::vector<Engine::Canvas*> canvases;
  std::set<std::string> checked;
};

}  // namespace

TEST_F(TextFitInEveryLanguageTest, EveryStringFitsItsBox) {
  levels = nlohmann::json::array({nlohmann::json::parse(R"({ "floors": 4, "obstacles": [] })")});
  for (const glm::ivec2 screen : {glm::ivec2(360, 640), glm::ivec2(540, 960)}) {
    Launch(screen);
    Engine::Scene& scene = session->GetScene();
    canvases.clear();
    std::vector<Text*> texts;
    for (std::size_t i = 0; i < scene.RootCount(); ++i) {
      CollectCanvases(*scene.Root(i), canvases);
      CollectTexts(*scene.Root(i), texts);
    }
    ASSERT_GE(texts.size(), 10u);
    for (Text* text : texts) FillSample(*text);
    // The game-over headline (hidden: Find sees shown nodes only) is authored as a capture.
    Text* headline = nullptr;
    for (Text* text : texts)
      if (text->Key() == "gameover.busted") headline = text;
    ASSERT_TRUE(headline);

    // One bubble from the pool, shown over the robber for every line.
    auto* dialogue = Find("DialogueSystem")->Get<Gameplay::DialogueSystem>();
    const auto cloudPrefab =
        session->Database().Load<Engine::Assets::Prefab>("prefabs/dialogue/dialogue_cloud");
    auto* cloud = Pool::PoolManager::Instance()->PopOrCreate<Gameplay::DialogueCloud>(
        *cloudPrefab, glm::vec3(270.0f, 600.0f, 0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f),
        dialogue->Container());
    ASSERT_TRUE(cloud);
    Engine::Node& speaker = *Find("UI");

    for (const std::string& code : StringTable::Global().AllLanguages()) {
      ASSERT_TRUE(StringTable::Global().SetLanguage(code));
      for (const float scale : {1.0f, 1.25f}) {
        Text::SetTextScale(scale);
        const std::string where = code + " at " + std::to_string(screen.x) + "x" + std::to_string(screen.y) +
                                  ", text scale " + std::to_string(scale).substr(0, 4) + ":";
        LayOut();
        for (const Text* text : texts) ExpectFits(*text, where);
        // What code writes into the game-over headline.
        for (const char* key : {"gameover.busted", "gameover.wipeout"}) {
          headline->SetKey(key);
          LayOut();
          ExpectFits(*headline, where);
        }
        for (const auto* list : {&dialogue->roof, &dialogue->caught, &dialogue->win})
          for (const Gameplay::DialogueSystem::Phrase& phrase : *list)
            for (std::size_t line = 0; line < phrase.Lines().size(); ++line) {
              cloud->ShowKey(speaker, phrase.key, line);
              LayOut();
              ExpectFits(*cloud->Label(), where + " line " + std::to_string(line) + " of");
            }
      }
    }
    cloud->HideInstant();
  }
  // Every key has been laid out in its box but the one the shipped scene gives no label
  // (the complete card's best score, kept for scenes that show one) and the browser page's
  // own words ("page.*"), which the page shows in HTML, outside the game.
  for (const std::string& key : StringTable::Global().Keys())
    if (key != "complete.best" && key.rfind("page.", 0) != 0) {
      EXPECT_TRUE(checked.count(key)) << key << " was not laid out anywhere";
    }
}

namespace {

// Where a rect is on screen, pixels.
struct ScreenBox {
  glm::vec2 min, max;
  bool Overlaps(const ScreenBox& other) const {
    return min.x < other.max.x && other.min.x < max.x && min.y < other.max.y && other.min.y < max.y;
  }
};
ScreenBox BoxOf(const Engine::Node& node) {
  glm::vec2 corners[4];
  node.Get<Engine::RectTransform>()->ScreenCorners(corners);
  ScreenBox box{corners[0], corners[0]};
  for (const glm::vec2& c : corners) {
    box.min = glm::min(box.min, c);
    box.max = glm::max(box.max, c);
  }
  return box;
}

}  // namespace

// The largest level a save can hold: its label shrinks into its box, beside the gear, on a
// small and a large phone.
TEST_F(TextFitInEveryLanguageTest, TheLargestLevelStaysClearOfTheGear) {
  levels = nlohmann::json::array({nlohmann::json::parse(R"({ "floors": 4, "obstacles": [] })")});
  for (const glm::ivec2 screen : {glm::ivec2(360, 640), glm::ivec2(540, 960)}) {
    SCOPED_TRACE(std::to_string(screen.x) + "x" + std::to_string(screen.y));
    E2e::fs::create_directories(saveDir);
    // "2147483647" as the store keeps it: the hex of its bytes.
    std::ofstream(saveDir / "save.json") << R"({"LevelKey":"32313437343833363437"})";
    Launch(screen);
    Frames(2);
    ASSERT_EQ(Label("UI/HUD/Level"), "LEVEL 2147483647");
    const Text& label = *Find("UI/HUD/Level")->Get<Text>();
    EXPECT_TRUE(label.Fitted().Shrunk());
    EXPECT_FALSE(label.Fitted().Cut());
    EXPECT_LE(label.Fitted().Size().x, label.Rect()->LocalRect().Size().x);
    EXPECT_FALSE(BoxOf(label.GetNode()).Overlaps(BoxOf(*Find("UI/Menu/Settings/Gear"))));
    session.reset();
  }
}

// A phrase of 140,000 characters in the roof exchange: its bubble stays on screen, two lines
// of it are drawn, and the frames go on.
TEST_F(TextFitInEveryLanguageTest, AHugePhraseStaysOnScreen) {
  std::string huge;
  while (huge.size() < 140000) huge += "Freeze! Nowhere to run! ";
  levels = nlohmann::json::array({nlohmann::json::parse(R"({ "floors": 4, "obstacles": [] })")});
  Launch();  // loads the shipped strings: the phrase goes in after
  const TestSupport::ScopedStrings lines{{"dialogue.roof.police", {huge}}};
  Frames(5);
  Press(kHoldPoint);
  Gameplay::DialogueCloud* cloud = nullptr;
  ASSERT_TRUE(FramesUntil(
      [&] {
        Engine::Node* bubbles = Find("DialogueSystem/Canvas/Bubbles");
        for (std::size_t i = 0; bubbles && i < bubbles->ChildCount(); ++i)
          if (auto* c = bubbles->Child(i)->Get<Gameplay::DialogueCloud>(); c && !c->IsInPool()) cloud = c;
        return cloud != nullptr;
      },
      600));
  Frames(30);  // fully shown
  const Engine::TextLayout& layout = cloud->Label()->Fitted();
  EXPECT_EQ(cloud->Label()->text.size(), huge.size());
  EXPECT_TRUE(layout.Cut());
  EXPECT_EQ(layout.Lines().size(), 2u);
  const ScreenBox body = BoxOf(*cloud->GetNode().FindChild("Body"));
  EXPECT_GE(body.min.x, 0.0f);
  EXPECT_LE(body.max.x, 540.0f);
  EXPECT_LE(body.max.y, 960.0f);
  Release(kHoldPoint);
}
