/*
 * Checks the 2D draw list that the UI builds from images and texts: shapes with feathered edges,
 * glyph quads, shadows, draw order and the texture of each command. Most tests add nodes to a 540
 * by 960 screen, lay them out, build the list by hand and compare its vertices with pixel values
 * worked out from the rectangles. Layout has to come first, because the vertices are placed from
 * its result. Others run whole frames, count allocations or compare kerning with the font file.
 * Tests that need a real font are skipped where none is found.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

#include "UiTestScene.h"
#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Font.h"
#include "support/AllocationCounter.h"

// A private copy, as in Font.cpp: the test reads the font file itself.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

using namespace Engine;
using UiTest::UiSceneTest;

namespace {

// Starts inverted, min above max, so the first point added sets both ends. With no points it stays
// inverted and would pass plain limits, so those alone do not prove that anything was drawn.
struct Bounds {
  glm::vec2 min{1e9f};
  glm::vec2 max{-1e9f};
  int count = 0;
  void Add(glm::vec2 p) {
    min = glm::min(min, p);
    max = glm::max(max, p);
    ++count;
  }
};

std::uint8_t Alpha(const Vertex2D& v) { return static_cast<std::uint8_t>(v.color >> 24); }

// Bounds of the vertices the draw list's triangles use, opaque ones or all.
Bounds VertexBounds(const DrawList2D& list, bool opaqueOnly) {
  Bounds b;
  // Goes through the vertex array, not the indices. With opaqueOnly the outer feather vertices, at
  // alpha 0, are left out and the solid edge remains.
  for (const Vertex2D& v : list.vertices)
    if (!opaqueOnly || Alpha(v) > 0) b.Add(v.position);
  return b;
}

// The commands must cut the index array into consecutive runs of whole triangles, without gap or
// overlap: runs of 6 and 30 indices start at 0 and 6, and the array holds 36. A failed ASSERT_LT
// leaves only this helper; the calling test goes on.
void ExpectValidList(const DrawList2D& list) {
  std::uint32_t covered = 0;
  for (const DrawCommand2D& c : list.commands) {
    EXPECT_EQ(c.firstIndex, covered);
    EXPECT_EQ(c.indexCount % 3, 0u);
    covered += c.indexCount;
  }
  EXPECT_EQ(covered, list.indices.size());
  for (std::uint32_t index : list.indices) ASSERT_LT(index, list.vertices.size());
}

class GraphicsTest : public UiSceneTest {
 protected:
  Image& AddImage(glm::vec2 size, glm::vec2 anchored = glm::vec2(0.0f)) {
    return AddBox("Image", size, anchored).GetNode().AddComponent<Image>();
  }
  // Lays out and builds without running a frame. The result refers to the system's own list, which
  // the next build refills, so a test comparing two builds must first copy what it needs.
  const DrawList2D& Build() {
    system->Layout();
    system->BuildDrawList();
    return system->DrawList();
  }
};

TEST_F(GraphicsTest, AnImageFillsItsRectWithAFeatheredEdge) {
  // Centred at (270, 480), a box of 200 by 100 spans 170 to 370 across and 430 to 530 up; other
  // tests derive their pixel values the same way.
  AddImage({200, 100}).color = {1.0f, 0.5f, 0.0f, 1.0f};
  const DrawList2D& list = Build();
  ExpectValidList(list);
  ASSERT_EQ(list.commands.size(), 1u);
  EXPECT_EQ(list.commands[0].texture, 0u);
  // Rect (170, 430)..(370, 530): opaque half a pixel inside, transparent half a pixel out.
  const Bounds opaque = VertexBounds(list, true);
  const Bounds all = VertexBounds(list, false);
  EXPECT_NEAR(opaque.min.x, 170.5f, 1e-3f);
  EXPECT_NEAR(opaque.max.y, 529.5f, 1e-3f);
  EXPECT_NEAR(all.min.x, 169.5f, 1e-3f);
  EXPECT_NEAR(all.max.y, 530.5f, 1e-3f);
  // Green is 0.5 * 255 = 127.5, expected as 0x80, so the packing rounds instead of cutting off.
  // The mask drops alpha.
  EXPECT_EQ(list.vertices[0].color & 0xFFFFFFu, 0x0080FFu);  // R in the low byte
}

TEST_F(GraphicsTest, FillAmountCutsTheImageFromTheLeft) {
  struct Case {
    float fill;
    float right;  // expected right edge in pixels
  };
  // The right edge is 170 + 200 * fill: 0.5 gives 270 and 0.25 gives 220. A fill of 2 is held at
  // 1, so the edge stays at 370.
  for (const Case& c : {Case{1.0f, 370.0f}, Case{0.5f, 270.0f}, Case{0.25f, 220.0f}, Case{2.0f, 370.0f}}) {
    SCOPED_TRACE(c.fill);
    Image& image = AddImage({200, 100});
    image.cornerRadius = 20.0f;
    image.fillAmount = c.fill;
    const DrawList2D& list = Build();
    ExpectValidList(list);
    EXPECT_NEAR(VertexBounds(list, true).max.x, c.right - 0.5f, 0.05f);
    EXPECT_NEAR(VertexBounds(list, true).min.x, 170.5f, 0.05f);
    EXPECT_NEAR(VertexBounds(list, false).max.x, c.right + 0.5f, 0.05f);
    // The image has to be gone before the next case, or its vertices would widen the bounds
    // measured there.
    scene.Destroy(image.GetNode());
    scene.FlushDestroyed();
  }
  Image& empty = AddImage({200, 100});
  empty.fillAmount = 0.0f;
  EXPECT_TRUE(Build().vertices.empty());
}

TEST_F(GraphicsTest, RoundedCornersStayInsideTheRect) {
  Image& image = AddImage({200, 100});
  // The radius becomes 50, so the left arc is centred at (220, 480). The rect's corner is 70.7
  // from that centre and the outer vertices about 50.5, which leaves some 20 pixels where the
  // check below asks for more than 10.
  image.cornerRadius = 500.0f;  // clamped to a half-height: a pill
  const DrawList2D& list = Build();
  ExpectValidList(list);
  const Bounds all = VertexBounds(list, false);
  EXPECT_NEAR(all.min.x, 169.5f, 0.05f);
  EXPECT_NEAR(all.max.x, 370.5f, 0.05f);
  // The corner point of the rect is cut away: no vertex near (170, 430).
  for (const Vertex2D& v : list.vertices) EXPECT_GT(glm::length(v.position - glm::vec2(170, 430)), 10.0f);
}

TEST_F(GraphicsTest, EveryIconDrawsInsideItsSquare) {
  for (ImageIcon icon : {ImageIcon::SoundOn, ImageIcon::SoundOff, ImageIcon::VibrationOn,
                         ImageIcon::VibrationOff, ImageIcon::MusicOn, ImageIcon::MusicOff, ImageIcon::Gear,
                         ImageIcon::Play, ImageIcon::Pause, ImageIcon::Close}) {
    SCOPED_TRACE(static_cast<int>(icon));
    Image& image = AddImage({200, 100});  // icon square: 100 x 100 around the centre
    image.icon = icon;
    const DrawList2D& list = Build();
    ExpectValidList(list);
    // An empty list has to be ruled out first: its inverted bounds would satisfy all four limits
    // below.
    ASSERT_GT(list.indices.size(), 0u);
    const Bounds all = VertexBounds(list, false);
    EXPECT_GE(all.min.x, 220.0f - 1.0f);
    EXPECT_LE(all.max.x, 320.0f + 1.0f);
    EXPECT_GE(all.min.y, 430.0f - 1.0f);
    EXPECT_LE(all.max.y, 530.0f + 1.0f);
    // A real shape, not a speck: spans at least half the square.
    EXPECT_GT(all.max.x - all.min.x, 50.0f);
    scene.Destroy(image.GetNode());
    scene.FlushDestroyed();
  }
}

TEST_F(GraphicsTest, InactiveTransparentAndDisabledGraphicsDrawNothing) {
  Image& hidden = AddImage({50, 50});
  hidden.GetNode().SetActive(false);
  AddImage({50, 50}).color.a = 0.0f;
  AddImage({50, 50}).SetEnabled(false);
  EXPECT_TRUE(Build().vertices.empty());
}

TEST_F(GraphicsTest, LaterSiblingsAndChildrenDrawOnTop) {
  Image& back = AddImage({100, 100});
  back.color = {1, 0, 0, 1};
  Image& front = AddImage({50, 50});
  front.color = {0, 0, 1, 1};
  const DrawList2D& list = Build();
  // The last triangle belongs to the blue image.
  const Vertex2D& last = list.vertices[list.indices.back()];
  // With red in the low byte, 0xFF0000 is full blue. Triangles are drawn in index order, so the
  // last index belongs to what is on top.
  EXPECT_EQ(last.color & 0xFFFFFFu, 0xFF0000u);
  (void)back;
}

class TextTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    if (!Font::Default()) GTEST_SKIP() << "no UI font on this machine";
  }
  Text& AddText(const char* value, TextAlignX x, TextAlignY y) {
    Text& text = AddBox("Text", {400, 200}).GetNode().AddComponent<Text>();  // (70, 380)..(470, 580)
    text.text = value;
    text.fontSize = 40.0f;
    text.alignX = x;
    text.alignY = y;
    return text;
  }
};

TEST_F(TextTest, GlyphQuadsLandWhereTheAlignmentPutsThem) {
  struct Case {
    TextAlignX x;
    TextAlignY y;
  };
  const Case cases[] = {{TextAlignX::Left, TextAlignY::Top},
                        {TextAlignX::Center, TextAlignY::Middle},
                        {TextAlignX::Right, TextAlignY::Bottom},
                        {TextAlignX::Left, TextAlignY::Bottom}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.x) << "," << static_cast<int>(c.y));
    Text& text = AddText("HELLO", c.x, c.y);
    const DrawList2D& list = Build();
    ExpectValidList(list);
    ASSERT_EQ(list.vertices.size(), 5u * 4u);  // one quad a glyph
    const Bounds b = VertexBounds(list, false);
    const glm::vec2 size = text.PreferredSize();
    // 40 * 0.73 is 29.2 pixels, give or take 4. HELLO is all capitals without descenders, so the
    // quads are about as tall as a capital.
    EXPECT_NEAR(b.max.y - b.min.y, 40.0f * 0.73f, 40.0f * 0.1f);  // cap height of DejaVu
    EXPECT_NEAR(b.max.x - b.min.x, size.x, 6.0f);
    if (c.x == TextAlignX::Left) {
      EXPECT_NEAR(b.min.x, 70.0f, 5.0f);
    }
    if (c.x == TextAlignX::Right) {
      EXPECT_NEAR(b.max.x, 470.0f, 5.0f);
    }
    if (c.x == TextAlignX::Center) {
      EXPECT_NEAR((b.min.x + b.max.x) * 0.5f, 270.0f, 3.0f);
    }
    if (c.y == TextAlignY::Top) {
      EXPECT_LE(b.max.y, 580.0f);
      EXPECT_GT(b.max.y, 580.0f - 15.0f);
    }
    // Capitals stand on the baseline, with the line's room for descenders below them, so the
    // lowest quad sits a few pixels above 380.
    if (c.y == TextAlignY::Bottom) {
      EXPECT_GE(b.min.y, 380.0f);
      EXPECT_LT(b.min.y, 380.0f + 15.0f);
    }
    if (c.y == TextAlignY::Middle) {
      EXPECT_NEAR((b.min.y + b.max.y) * 0.5f, 480.0f, 5.0f);
    }
    scene.Destroy(text.GetNode());
    scene.FlushDestroyed();
  }
}

TEST_F(TextTest, LinesStackDownwardsAndScaleFollowsTheScreen) {
  Text& text = AddText("A\nA", TextAlignX::Left, TextAlignY::Top);
  const DrawList2D& list = Build();
  ASSERT_EQ(list.vertices.size(), 8u);
  // Each glyph has four vertices and the line break none, so 2 and 6 are the same corner of the
  // two As. They lie one line apart, half the preferred height of two lines.
  const float firstTop = list.vertices[2].position.y, secondTop = list.vertices[6].position.y;
  EXPECT_NEAR(firstTop - secondTop, text.PreferredSize().y / 2.0f, 0.01f);

  system->SetScreenSize({1080, 1920});
  const DrawList2D& doubled = Build();
  // Kept as a number before the next build, because doubled and single refer to the same list.
  // 1080 by 1920 is twice the base size, so glyphs double too.
  const float width = doubled.vertices[1].position.x - doubled.vertices[0].position.x;
  system->SetScreenSize({540, 960});
  const DrawList2D& single = Build();
  EXPECT_NEAR(width, 2.0f * (single.vertices[1].position.x - single.vertices[0].position.x), 0.01f);
}

TEST_F(TextTest, AShadowIsTheSameGlyphsDrawnFirstAtItsOffsetInItsColour) {
  Text& text = AddText("HI", TextAlignX::Left, TextAlignY::Top);
  const std::vector<Vertex2D> plain = Build().vertices;
  ASSERT_EQ(plain.size(), 8u);

  text.shadowColor = {0, 0, 0, 0.5f};
  text.shadowOffset = {4, -6};
  const DrawList2D& list = Build();
  ExpectValidList(list);
  ASSERT_EQ(list.vertices.size(), 16u);
  // The first 8 vertices are the shadow, 4 to the right and 6 down, since y grows upwards. The
  // text follows from 8 on, exactly where it was without a shadow.
  for (std::size_t i = 0; i < plain.size(); ++i) {
    EXPECT_NEAR(list.vertices[i].position.x, plain[i].position.x + 4.0f, 0.01f) << i;
    EXPECT_NEAR(list.vertices[i].position.y, plain[i].position.y - 6.0f, 0.01f) << i;
    EXPECT_EQ(list.vertices[i].color >> 24, 0x80u) << i;               // half the text's alpha
    EXPECT_EQ(list.vertices[i].color & 0xFFFFFFu, 0u) << i;            // black
    EXPECT_EQ(list.vertices[i + 8].position, plain[i].position) << i;  // the text itself on top
  }
}

TEST_F(TextTest, UnknownCharactersAndBadUtf8DoNotBreakTheText) {
  // U+4E2D is not in the atlas, 0xFF is no UTF-8: both show as the fallback glyph.
  AddText("a\xE4\xB8\xAD\xFFz", TextAlignX::Left, TextAlignY::Top);
  const DrawList2D& list = Build();
  ExpectValidList(list);
  // The four quads are a, one fallback for the three bytes of U+4E2D, one for the stray 0xFF, and
  // z.
  EXPECT_EQ(list.vertices.size(), 4u * 4u);
  std::string bytes = "\xC3\xA9";  // é
  std::size_t index = 0;
  EXPECT_EQ(DecodeUtf8(bytes, index), U'\u00E9');
  EXPECT_EQ(index, 2u);
  bytes = "\xE2\x82";  // truncated
  index = 0;
  EXPECT_EQ(DecodeUtf8(bytes, index), U'\uFFFD');
  // A broken sequence uses up one byte only, so decoding moves on and tries again at the next
  // byte.
  EXPECT_EQ(index, 1u);
}

TEST(FontTest, AMissingFontIsReportedOnceAndTheUiKeepsWorking) {
  LogCapture log;
  Font::SetFontPath("/nonexistent/fonts/Missing.ttf");
  {
    Scene scene;
    auto& system = scene.GetOrAddSystem<UiSystem>();
    Node& canvas = scene.CreateNode("Canvas");
    canvas.AddComponent<Canvas>();
    Node& node = scene.CreateNode("Label", &canvas);
    node.AddComponent<RectTransform>();
    node.AddComponent<Text>().text = "Level 1";
    FrameLoop loop(scene);
    // Three frames meet the missing font, yet one error is expected in the log: the failure must
    // not be reported every frame.
    loop.Run(3);
    EXPECT_TRUE(system.DrawList().vertices.empty());
    EXPECT_EQ(node.Get<Text>()->PreferredSize(), glm::vec2(0.0f));
  }
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "/nonexistent/fonts/Missing.ttf"));
  // Not a font file at all.
  std::string error;
  Font font;
  // This file exists, so it is refused for its content. The failure comes back as false with a
  // message in error.
  EXPECT_FALSE(font.LoadFromFile(std::string(RAPPEL_SOURCE_DIR) + "/CMakeLists.txt", error));
  EXPECT_NE(error.find("not a TrueType font"), std::string::npos) << error;
  Font::SetFontPath("");
}

// The font file is not kept after baking: every pair of the atlas's code points must kern
// as the file says.
TEST(FontTest, KerningIsTheFontFilesForEveryPairOfTheAtlas) {
  const Font* font = Font::Default();
  if (!font) GTEST_SKIP() << "no UI font on this machine";
  std::ifstream file(font->Path(), std::ios::binary);
  const std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(file)),
                                       std::istreambuf_iterator<char>());
  stbtt_fontinfo info{};
  // stb_truetype keeps a pointer into the bytes it is given, so ttf has to outlive info.
  ASSERT_TRUE(stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0)));
  const float scale = stbtt_ScaleForPixelHeight(&info, font->PixelSize());
  std::vector<char32_t> codepoints;
  // Both ends are included: 95 + 96 + 2 + 2 + 2 + 1 + 1 = 199 code points, so 39601 pairs. A range
  // added to the atlas must be added here, or its pairs go unchecked.
  for (const auto& [first, last] : {std::pair<char32_t, char32_t>{0x20, 0x7E},
                                    {0xA0, 0xFF},
                                    {0x2013, 0x2014},
                                    {0x2018, 0x2019},
                                    {0x201C, 0x201D},
                                    {0x2026, 0x2026},
                                    {0x20AC, 0x20AC}})
    for (char32_t c = first; c <= last; ++c) codepoints.push_back(c);
  int asciiKerned = 0, otherKerned = 0, wrong = 0;
  for (const char32_t left : codepoints)
    for (const char32_t right : codepoints) {
      // The file gives kerning in font units, which the scale turns into pixels at the baked size.
      // The comparison is exact, so Font must arrive at the same float.
      const float expected = static_cast<float>(stbtt_GetCodepointKernAdvance(&info, static_cast<int>(left),
                                                                              static_cast<int>(right))) *
                             scale;
      // The && raises wrong only on a mismatch. Every mismatch is counted, but just the first five
      // are printed.
      if (font->Kerning(left, right) != expected && wrong++ < 5)
        ADD_FAILURE() << "kerning of U+" << std::hex << std::uint32_t{left} << " U+" << std::uint32_t{right}
                      << ": " << font->Kerning(left, right) << " instead of " << expected;
      if (expected != 0.0f) ++(left < 0x7F && right < 0x7F ? asciiKerned : otherKerned);
    }
  EXPECT_EQ(wrong, 0);
  // Both tables are exercised: the font kerns ASCII pairs and others.
  EXPECT_GT(asciiKerned, 0);
  EXPECT_GT(otherKerned, 0);
  EXPECT_EQ(font->Kerning(U'A', U'\u4E00'), 0.0f);  // outside the atlas
}

TEST_F(GraphicsTest, WithARendererTheFontAtlasIsATextureAndTheListIsSubmitted) {
  if (!Font::Default()) GTEST_SKIP() << "no UI font on this machine";
  auto& renderer = scene.GetOrAddSystem<Renderer>();
  renderer.SetTargetSize({1080, 1920});
  Text& text = AddBox("Text", {400, 100}).GetNode().AddComponent<Text>();
  text.text = "Go";
  // Added after the text, so it is drawn second. It uses no texture, and the change from the atlas
  // to texture 0 starts a second command.
  AddImage({10, 10});
  Frame();
  EXPECT_EQ(system->ScreenSize(), glm::vec2(1080, 1920));
  // This renderer has no GL context, so the frame built no list for it: build it to look.
  const DrawList2D& list = Build();
  ASSERT_EQ(list.commands.size(), 2u);
  EXPECT_NE(list.commands[0].texture, 0u);
  EXPECT_EQ(renderer.TextureSize(list.commands[0].texture), Font::Default()->AtlasSize());
  // The atlas is coverage only, one byte a pixel, and the renderer shares the font's bytes.
  EXPECT_EQ(renderer.GetTextureFormat(list.commands[0].texture), TextureFormat::Coverage8);
  const glm::ivec2 atlas = Font::Default()->AtlasSize();
  EXPECT_EQ(Font::Default()->AtlasCoverage()->size(), static_cast<std::size_t>(atlas.x) * atlas.y);
  EXPECT_EQ(renderer.TexturePixels(list.commands[0].texture), Font::Default()->AtlasCoverage().get());
  EXPECT_EQ(list.commands[1].texture, 0u);
}

// Headless (a renderer without a GL context) nothing draws the list: the frame builds none,
// and the layout game code reads still happens every frame.
TEST_F(GraphicsTest, AHeadlessRendererGetsNoListButTheLayoutStillFollowsTheScreen) {
  auto& renderer = scene.GetOrAddSystem<Renderer>();
  ASSERT_TRUE(renderer.IsHeadless());
  RectTransform& box = AddBox("Corner", {40, 40});
  // Both anchors at (1, 1) pin the box to the top right corner, so its position equals the screen
  // size and shows whether layout has followed it.
  box.SetAnchors({1.0f, 1.0f}, {1.0f, 1.0f});
  box.GetNode().AddComponent<Image>();
  Frame();
  EXPECT_TRUE(system->DrawList().vertices.empty());
  EXPECT_EQ(glm::vec2(box.GetNode().Position()), glm::vec2(540, 960));
  renderer.SetTargetSize({1080, 1920});
  Frame();
  EXPECT_TRUE(system->DrawList().vertices.empty());
  EXPECT_EQ(glm::vec2(box.GetNode().Position()), glm::vec2(1080, 1920));
  // Built by hand, the same scene does give vertices, so the lists above were empty because the
  // frame built none, not because there was nothing to draw.
  EXPECT_FALSE(Build().vertices.empty());
}

TEST_F(GraphicsTest, ASteadyStaticUiAllocatesNothingPerFrame) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the allocation counter is compiled out under ASan";
#else
  for (int i = 0; i < 20; ++i) {
    Image& image = AddImage({60, 30}, {0, 40.0f * i - 400.0f});
    image.cornerRadius = 8.0f;
    image.icon = i % 3 == 0 ? ImageIcon::Gear : ImageIcon::None;
    image.GetNode().AddComponent<Button>();
    auto& label = AddBox("Label", {60, 30}, {0, 0}, &image.GetNode());
    label.GetNode().AddComponent<Text>().text = "Label " + std::to_string(i);
  }
  using Type = InputEvent::Type;
  auto frame = [&](int i) {
    // One press and release every ten frames, at a point that climbs with i: at 0 it hits the
    // lowest button, centred at y 80, at 20 the gap at y 100. Pointer handling is thus held to
    // zero allocations too.
    if (i % 10 == 0) Queue(Type::PointerDown, {270.0f, 80.0f + i});
    if (i % 10 == 5) Queue(Type::PointerUp, {270.0f, 80.0f + i});
    Frame();
  };
  // A warm-up with two full press cycles: buffers that grow on first use reach their size here,
  // before the counter exists.
  for (int i = 0; i < 20; ++i) frame(i);
  ASSERT_GT(system->DrawList().vertices.size(), 0u);
  ::Test::AllocationCounter counter;
  for (int i = 0; i < 200; ++i) frame(i);
  EXPECT_EQ(counter.Count(), 0u);
#endif
}

}  // namespace
