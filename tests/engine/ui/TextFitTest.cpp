// Texts in their boxes: a text that fits is drawn as authored, one too large shrinks down to
// its floor and then is cut with an ellipsis; wrapping breaks between words within the lines
// a box allows; the UI's text scale makes every text larger; and a text of any length costs
// what its visible part costs.
#include <string>

#include <gtest/gtest.h>

#include "UiTestScene.h"
#include "engine/ui/Font.h"
#include "engine/ui/TextLayout.h"

using Engine::Text;
using Engine::TextLayout;

namespace {

class TextFitTest : public UiTest::UiSceneTest {
 protected:
  void SetUp() override {
    UiSceneTest::SetUp();
    Engine::Font::SetFontPath(RAPPEL_SOURCE_DIR "/assets/fonts/DejaVuSans-Bold.ttf");
    font = Engine::Font::Default();
    ASSERT_TRUE(font);
  }
  void TearDown() override {
    Text::SetTextScale(1.0f);
    UiSceneTest::TearDown();
  }
  Text& AddText(glm::vec2 box, const std::string& value, float size = 40.0f) {
    Text& text = AddBox("Label", box).GetNode().AddComponent<Text>();
    text.fontSize = size;
    text.SetText(value);
    system->Layout();
    return text;
  }
  // The text of a laid-out line, without its ellipsis.
  static std::string LineText(const Text& text, const TextLayout::Line& line) {
    return text.text.substr(line.begin, line.end - line.begin);
  }
  const Engine::Font* font = nullptr;
};

}  // namespace

TEST_F(TextFitTest, ATextThatFitsIsDrawnAsAuthored) {
  const Text& text = AddText({300, 56}, "LEVEL 12");
  const TextLayout& layout = text.Fitted();
  EXPECT_FALSE(layout.Shrunk());
  EXPECT_FALSE(layout.Cut());
  EXPECT_FLOAT_EQ(layout.FontSize(), 40.0f);
  ASSERT_EQ(layout.Lines().size(), 1u);
  EXPECT_EQ(LineText(text, layout.Lines()[0]), "LEVEL 12");
  EXPECT_FLOAT_EQ(layout.Size().x, text.PreferredSize().x);
}

// The HUD's level label is 300 reference pixels wide between the gear and the screen's edge.
TEST_F(TextFitTest, ALongTextShrinksToItsBoxThenIsCutWithAnEllipsis) {
  struct Case {
    const char* what;
    std::string value;
    bool cut;
  };
  const Case cases[] = {
      {"the largest level", "LEVEL 2147483647", false},
      {"a phrase far too long", std::string(300, 'W'), true},
      {"many words", "one two three four five six seven eight nine ten eleven twelve", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Text& text = AddText({300, 56}, c.value);
    const TextLayout& layout = text.Fitted();
    EXPECT_TRUE(layout.Shrunk());
    EXPECT_EQ(layout.Cut(), c.cut);
    EXPECT_GE(layout.FontSize(), 40.0f * text.minScale - 1e-3f) << "no smaller than its floor";
    ASSERT_EQ(layout.Lines().size(), 1u);
    EXPECT_LE(layout.Size().x, 300.0f) << "inside its box";
    const TextLayout::Line& line = layout.Lines()[0];
    EXPECT_EQ(line.ellipsis, c.cut);
    if (c.cut) {
      EXPECT_LT(line.end, c.value.size());
      EXPECT_NE(LineText(text, line).back(), ' ') << "no space before the ellipsis";
      EXPECT_EQ(c.value.compare(0, line.end, LineText(text, line)), 0) << "the start of the text";
    } else {
      EXPECT_EQ(LineText(text, line), c.value);
    }
  }
}

TEST_F(TextFitTest, WrappingBreaksBetweenWordsWithinTheLinesAllowed) {
  Text& text = AddText({260, 200}, "Freeze! Nowhere to run, thief!", 28.0f);
  text.wrap = true;
  text.maxLines = 2;
  const TextLayout& two = text.Fitted();
  ASSERT_EQ(two.Lines().size(), 2u);
  EXPECT_FALSE(two.Cut());
  EXPECT_FALSE(two.Shrunk());
  EXPECT_EQ(LineText(text, two.Lines()[0]), "Freeze! Nowhere");
  EXPECT_EQ(LineText(text, two.Lines()[1]), "to run, thief!");
  for (const auto& line : two.Lines()) EXPECT_LE(line.width, 260.0f);
  const Text& longer = AddText({0, 0}, "Freeze! Nowhere to", 28.0f);
  EXPECT_GT(longer.PreferredSize().x, 260.0f) << "the next word would not have fitted";
  // '\n' still starts a line; more lines than allowed end in an ellipsis on the last one kept.
  text.SetText("one\ntwo\nthree\nfour");
  const TextLayout& cut = text.Fitted();
  ASSERT_EQ(cut.Lines().size(), 2u);
  EXPECT_TRUE(cut.Cut());
  EXPECT_TRUE(cut.Lines()[1].ellipsis);
  // A word longer than a line is broken inside it only once shrinking could not help.
  text.SetText(std::string(60, 'M'));
  const TextLayout& word = text.Fitted();
  EXPECT_TRUE(word.Cut());
  EXPECT_LE(word.Lines().size(), 2u);
  for (const auto& line : word.Lines()) EXPECT_LE(line.width, 260.0f);
}

TEST_F(TextFitTest, TheTextScaleEnlargesEveryTextAndABoxStillHoldsIt) {
  Text& text = AddText({300, 56}, "LEVEL 999");
  const glm::vec2 normal = text.PreferredSize();
  ASSERT_FALSE(text.Fitted().Shrunk());
  Text::SetTextScale(1.25f);
  EXPECT_NEAR(text.PreferredSize().x, normal.x * 1.25f, 0.5f);
  EXPECT_FLOAT_EQ(text.Fitted().FontSize(), 50.0f) << "still fits at the larger size";
  text.SetText("LEVEL 99999999");
  EXPECT_TRUE(text.Fitted().Shrunk());
  EXPECT_LE(text.Fitted().Size().x, 300.0f);
  Text::SetTextScale(0.0f);  // ignored: a scale is positive
  EXPECT_FLOAT_EQ(Text::TextScale(), 1.25f);
}

TEST_F(TextFitTest, ATextWithoutABoxIsNotBounded) {
  const Text& text = AddText({0, 0}, std::string(80, 'W'));
  EXPECT_FALSE(text.Fitted().Shrunk());
  EXPECT_FALSE(text.Fitted().Cut());
  EXPECT_FLOAT_EQ(text.Fitted().Size().x, text.PreferredSize().x);
}

// A 140,000-character phrase in a bubble-sized label: on screen, a line or two of glyphs
// drawn, however long the text.
TEST_F(TextFitTest, AHugeTextDrawsOnlyWhatFits) {
  std::string huge;
  while (huge.size() < 140000) huge += "Catch me if you can! ";
  for (const bool wrap : {false, true}) {
    SCOPED_TRACE(wrap ? "wrapped" : "one line");
    Text& text = AddText({356, 60}, huge, 28.0f);
    text.wrap = wrap;
    text.maxLines = 2;
    system->BuildDrawList();
    const TextLayout& layout = text.Fitted();
    EXPECT_TRUE(layout.Cut());
    EXPECT_LE(layout.Lines().size(), 2u);
    EXPECT_LE(layout.Size().x, 356.0f);
    std::size_t shown = 0;
    for (const auto& line : layout.Lines()) shown += line.end - line.begin;
    EXPECT_LT(shown, 100u);
    // Four corners a glyph: only the visible glyphs (and an ellipsis a line) are drawn.
    EXPECT_LE(system->DrawList().vertices.size(), 4u * (shown + 2));
    text.GetNode().SetActive(false);
  }
}
