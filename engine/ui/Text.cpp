/*
 * Measures and draws a multi-line UTF-8 string as one quad per visible glyph. Measuring and
 * drawing both walk the bytes with DecodeUtf8 and a running index, one line at a time, because a
 * line's width must be known before its first glyph can be aligned. Font metrics are in atlas
 * pixels: fontSize / PixelSize() turns them into reference pixels, and the node's transform then
 * takes the corners to screen pixels.
 */
#include "engine/ui/Text.h"

#include <algorithm>

#include "engine/core/Node.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiPainter.h"

namespace Engine {

// The lead byte's high bits give the length, and each further byte adds six bits. For C3 A9 the
// length is 2, the lead leaves 3, and (3 << 6) | 0x29 is U+00E9. Bad input still advances one
// byte, so the callers' loops end.
char32_t DecodeUtf8(const std::string& text, std::size_t& index) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(index);
  int length = lead < 0x80           ? 1
               : (lead >> 5) == 0x6  ? 2
               : (lead >> 4) == 0xE  ? 3
               : (lead >> 3) == 0x1E ? 4
                                     : 0;
  if (length == 0 || index + length > text.size()) {
    ++index;
    return U'\uFFFD';
  }
  char32_t codepoint = length == 1 ? lead : lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    const unsigned char next = byte(index + i);
    // Only the lead is skipped, so the byte that broke the sequence is decoded next: C3 0A gives
    // U+FFFD and then a real line break.
    if ((next & 0xC0) != 0x80) {
      ++index;
      return U'\uFFFD';
    }
    codepoint = (codepoint << 6) | (next & 0x3F);
  }
  index += static_cast<std::size_t>(length);
  return codepoint;
}

namespace {

// Width of the line starting at `index` (atlas pixels); `index` ends after its '\n'.
float LineWidth(const Font& font, const std::string& text, std::size_t& index) {
  float width = 0.0f;
  char32_t previous = 0;
  while (index < text.size()) {
    const char32_t c = DecodeUtf8(text, index);
    if (c == U'\n') break;
    if (const Font::Glyph* glyph = font.Find(c)) {
      if (previous) width += font.Kerning(previous, c);
      width += glyph->advance;
    }
    previous = c;
  }
  return width;
}

// Counting bytes works because '\n' cannot occur inside a multi-byte UTF-8 sequence. A trailing
// '\n' counts as one more line: "a\n" is 2.
int LineCount(const std::string& text) {
  return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

}  // namespace

glm::vec2 Text::PreferredSize() const {
  const Font* font = Font::Default();
  if (!font || text.empty()) return glm::vec2(0.0f);
  const float scale = fontSize / font->PixelSize();
  float widest = 0.0f;
  for (std::size_t index = 0; index < text.size();) widest = std::max(widest, LineWidth(*font, text, index));
  return {widest * scale, font->LineHeight() * scale * static_cast<float>(LineCount(text))};
}

void Text::Build(UiBuildContext& context) const {
  const Font* font = Font::Default();
  if (!Rect() || !font || text.empty()) return;
  const glm::vec4 drawColor = DrawColor();
  const std::uint32_t color = detail::PackColor(drawColor);
  // Alpha is the top byte. The shadow's alpha is scaled by the same value, so both passes can be
  // skipped.
  if ((color >> 24) == 0) return;
  if (shadowColor.a > 0.0f) {
    glm::vec4 shadow = shadowColor;
    shadow.a *= drawColor.a;
    BuildGlyphs(context, *font, shadowOffset, detail::PackColor(shadow));
  }
  BuildGlyphs(context, *font, glm::vec2(0.0f), color);
}

void Text::BuildGlyphs(UiBuildContext& context, const Font& font, glm::vec2 offset,
                       std::uint32_t color) const {
  UiRect local = Rect()->LocalRect();
  local.min += offset;
  local.max += offset;
  const float scale = fontSize / font.PixelSize();
  const float lineHeight = font.LineHeight() * scale;
  const float blockHeight = lineHeight * static_cast<float>(LineCount(text));
  // With a rectangle from -50 to 50 and two lines of 20, the block is 40 high: top is 50, 20 or
  // -10 for Top, Middle and Bottom.
  float top = local.max.y;
  if (alignY == TextAlignY::Middle) top = local.Center().y + blockHeight * 0.5f;
  if (alignY == TextAlignY::Bottom) top = local.min.y + blockHeight;
  // Centre the glyphs' own extent (ascent to descent) inside each line.
  float baseline =
      top - (lineHeight - (font.Ascent() - font.Descent()) * scale) * 0.5f - font.Ascent() * scale;

  const detail::Affine2D toScreen = detail::LocalToScreen(GetNode());
  context.painter.SetTexture(context.fontTexture);
  std::size_t index = 0;
  while (index < text.size()) {
    // Measure with a copy, since LineWidth moves its index past the line that is still to be
    // drawn.
    std::size_t measure = index;
    const float width = LineWidth(font, text, measure) * scale;
    float pen = local.min.x;
    if (alignX == TextAlignX::Center) pen = local.Center().x - width * 0.5f;
    if (alignX == TextAlignX::Right) pen = local.max.x - width;
    char32_t previous = 0;
    while (index < text.size()) {
      const char32_t c = DecodeUtf8(text, index);
      if (c == U'\n') break;
      const Font::Glyph* glyph = font.Find(c);
      if (!glyph) continue;
      if (previous) pen += font.Kerning(previous, c) * scale;
      previous = c;
      // A glyph with an empty box, such as a space, needs no quad but still advances the pen.
      if (glyph->max.x > glyph->min.x && glyph->max.y > glyph->min.y) {
        const glm::vec2 min(pen + glyph->min.x * scale, baseline + glyph->min.y * scale);
        const glm::vec2 max(pen + glyph->max.x * scale, baseline + glyph->max.y * scale);
        const glm::vec2 corners[4] = {toScreen.Apply(min), toScreen.Apply({max.x, min.y}),
                                      toScreen.Apply(max), toScreen.Apply({min.x, max.y})};
        const glm::vec2 uvs[4] = {
            glyph->uvMin, {glyph->uvMax.x, glyph->uvMin.y}, glyph->uvMax, {glyph->uvMin.x, glyph->uvMax.y}};
        context.painter.Quad(corners, uvs, color);
      }
      pen += glyph->advance * scale;
    }
    baseline -= lineHeight;
  }
  // Back to the painter's initial texture, so shapes built next do not sample the font atlas.
  context.painter.SetTexture(0);
}

}  // namespace Engine
