/*
 * Holds a label's string, set directly or filled from the string table, and draws it as textured
 * quads. Labels given a key join a process-wide list, through which a language change rewrites
 * their strings. Drawing takes a cached layout, redone when the string, font or layout request
 * differs, and walks its lines glyph by glyph, once for the shadow and once for the text.
 */
#include "engine/ui/Text.h"

#include <algorithm>

#include "engine/core/Node.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiPainter.h"

namespace Engine {

// Decodes one character and moves `index` past it; `index` must be inside the text. Malformed
// input gives U+FFFD and moves on by one byte, so a loop over any bytes comes to an end.
char32_t DecodeUtf8(std::string_view text, std::size_t& index) {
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
  // The mask keeps the lead byte's payload bits. For C3 A9 the length is 2, C3 & 1F gives 3, and
  // (3 << 6) | 29 gives E9, the letter é.
  char32_t codepoint = length == 1 ? lead : lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    const unsigned char next = byte(index + i);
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

float& GlobalTextScale() {
  static float scale = 1.0f;
  return scale;
}

// The texts that follow the string table. A few hundred at most; removal is rare (a scene
// going away), so a plain list.
std::vector<Text*>& KeyedTexts() {
  static std::vector<Text*> texts;
  return texts;
}

// Must compare each field that LayoutRequest sets; one left out would let Fitted return an
// outdated layout.
bool SameRequest(const TextLayout::Request& a, const TextLayout::Request& b) {
  return a.fontSize == b.fontSize && a.box == b.box && a.wrap == b.wrap && a.maxLines == b.maxLines &&
         a.minScale == b.minScale;
}

}  // namespace

// The list holds plain pointers, so a registered text has to leave it before RefreshKeyed runs
// again.
Text::~Text() {
  if (!_registered) return;
  auto& texts = KeyedTexts();
  texts.erase(std::remove(texts.begin(), texts.end(), this), texts.end());
}

void Text::SetTextScale(float scale) {
  // Zero and negative scales are ignored. Nothing is laid out here: the new font size makes the
  // next Fitted call miss its cache.
  if (scale > 0.0f) GlobalTextScale() = scale;
}

float Text::TextScale() { return GlobalTextScale(); }

void Text::RefreshKeyed() {
  for (Text* keyed : KeyedTexts())
    if (!keyed->_key.empty()) keyed->Fill();
}

void Text::SetText(std::string value) {
  // The text may stay in the list; the empty key makes RefreshKeyed pass it over, so a language
  // change keeps this string.
  _key.clear();
  text = std::move(value);
}

void Text::SetKey(std::string_view key, std::initializer_list<StringArg> args, std::size_t alternative) {
  // Assigned in place: a label that keeps showing keys (a pooled bubble) allocates nothing
  // once it has held its longest.
  _key.assign(key);
  _alternative = alternative;
  _args.resize(args.size());
  std::size_t i = 0;
  // Names and values are copied because StringArg only views them, and a later language change
  // fills the pattern again.
  for (const StringArg& arg : args) {
    _args[i].first.assign(arg.name);
    _args[i].second.assign(arg.value);
    ++i;
  }
  if (!_registered) {
    KeyedTexts().push_back(this);
    _registered = true;
  }
  Fill();
}

void Text::Fill() {
  const std::string& pattern = StringTable::Global().Get(_key, _alternative);
  if (_args.empty()) {
    text.assign(pattern);
    return;
  }
  // A fixed array avoids an allocation on each refill. At most four arguments are used;
  // placeholders for further ones stay as written.
  StringArg args[4];
  const std::size_t count = std::min<std::size_t>(_args.size(), std::size(args));
  for (std::size_t i = 0; i < count; ++i) args[i] = {_args[i].first, _args[i].second};
  StringTable::FillInto(text, pattern, args, count);
}

TextLayout::Request Text::LayoutRequest(glm::vec2 box) const {
  TextLayout::Request request;
  request.fontSize = fontSize * TextScale();
  request.box = box;
  request.wrap = wrap;
  request.maxLines = maxLines;
  request.minScale = minScale;
  return request;
}

glm::vec2 Text::PreferredSize(float maxWidth) const {
  const Font* font = Font::Default();
  if (!font || text.empty()) return glm::vec2(0.0f);
  TextLayout::Request request = LayoutRequest(glm::vec2(wrap ? maxWidth : 0.0f, 0.0f));
  request.minScale = 1.0f;  // the size it wants, not the size it would shrink to
  // Uses a layout of its own, so measuring does not disturb the one cached for drawing.
  _measure.Lay(*font, text, request);
  return _measure.Size();
}

const TextLayout& Text::Fitted() const {
  const Font* font = Font::Default();
  const glm::vec2 box = Rect() ? Rect()->LocalRect().Size() : glm::vec2(0.0f);
  const TextLayout::Request request = LayoutRequest(box);
  LayoutCache& cache = _fitted;
  // The text is compared last, after the cheaper checks. Without a font the cached layout is
  // returned as it stands.
  if (font &&
      !(cache.valid && cache.font == font && SameRequest(cache.request, request) && cache.text == text)) {
    cache.layout.Lay(*font, text, request);
    // As much room as the text keeps: a label that shows lines of many lengths (a bubble)
    // copies them all into the room it made the first time.
    cache.text.reserve(text.capacity());
    cache.text = text;
    cache.request = request;
    cache.font = font;
    cache.valid = true;
  }
  return cache.layout;
}

void Text::Build(UiBuildContext& context) const {
  const Font* font = Font::Default();
  if (!Rect() || !font || text.empty()) return;
  const glm::vec4 drawColor = DrawColor();
  const std::uint32_t color = detail::PackColor(drawColor);
  // The top byte is the alpha; at zero there is nothing to see, and the layout is skipped as well.
  if ((color >> 24) == 0) return;
  const TextLayout& layout = Fitted();
  if (shadowColor.a > 0.0f) {
    glm::vec4 shadow = shadowColor;
    // The shadow fades with the text: 0.5 under a text at 0.5 is drawn at 0.25. It is built first
    // so that the text covers it.
    shadow.a *= drawColor.a;
    BuildGlyphs(context, *font, layout, shadowOffset, detail::PackColor(shadow));
  }
  BuildGlyphs(context, *font, layout, glm::vec2(0.0f), color);
}

void Text::BuildGlyphs(UiBuildContext& context, const Font& font, const TextLayout& layout, glm::vec2 offset,
                       std::uint32_t color) const {
  UiRect local = Rect()->LocalRect();
  local.min += offset;
  local.max += offset;
  const float scale = layout.FontSize() / font.PixelSize();
  const float lineHeight = font.LineHeight() * scale;
  const float blockHeight = lineHeight * static_cast<float>(layout.Lines().size());
  // The y axis points up, so a block starts at its top and each line lowers the baseline. Two
  // lines of 24 in the middle of a box centred on 0 start at 24.
  float top = local.max.y;
  if (alignY == TextAlignY::Middle) top = local.Center().y + blockHeight * 0.5f;
  if (alignY == TextAlignY::Bottom) top = local.min.y + blockHeight;
  // Centre the glyphs' own extent (ascent to descent) inside each line.
  float baseline =
      top - (lineHeight - (font.Ascent() - font.Descent()) * scale) * 0.5f - font.Ascent() * scale;

  const detail::Affine2D toScreen = detail::LocalToScreen(GetNode());
  context.painter.SetTexture(context.fontTexture);
  const auto drawGlyph = [&](const Font::Glyph& glyph, float pen) {
    // Glyphs without an area, such as a space, need no quad; the caller still advances the pen.
    if (glyph.max.x <= glyph.min.x || glyph.max.y <= glyph.min.y) return;
    const glm::vec2 min(pen + glyph.min.x * scale, baseline + glyph.min.y * scale);
    const glm::vec2 max(pen + glyph.max.x * scale, baseline + glyph.max.y * scale);
    const glm::vec2 corners[4] = {toScreen.Apply(min), toScreen.Apply({max.x, min.y}), toScreen.Apply(max),
                                  toScreen.Apply({min.x, max.y})};
    const glm::vec2 uvs[4] = {
        glyph.uvMin, {glyph.uvMax.x, glyph.uvMin.y}, glyph.uvMax, {glyph.uvMin.x, glyph.uvMax.y}};
    context.painter.Quad(corners, uvs, color);
  };
  for (const TextLayout::Line& line : layout.Lines()) {
    float pen = local.min.x;
    if (alignX == TextAlignX::Center) pen = local.Center().x - line.width * 0.5f;
    if (alignX == TextAlignX::Right) pen = local.max.x - line.width;
    char32_t previous = 0;
    // Line bounds are byte offsets into `text`, so the layout must come from this same string, as
    // Fitted ensures.
    for (std::size_t index = line.begin; index < line.end;) {
      const char32_t c = DecodeUtf8(text, index);
      const Font::Glyph* glyph = font.Find(c);
      // A character without a glyph takes no width and leaves `previous` alone, so its neighbours
      // are kerned as a pair.
      if (!glyph) continue;
      if (previous) pen += font.Kerning(previous, c) * scale;
      previous = c;
      drawGlyph(*glyph, pen);
      pen += glyph->advance * scale;
    }
    if (line.ellipsis)
      if (const Font::Glyph* glyph = font.Find(TextLayout::kEllipsis)) drawGlyph(*glyph, pen);
    baseline -= lineHeight;
  }
  // Back to plain colour, so that what is painted next does not sample the font texture.
  context.painter.SetTexture(0);
}

}  // namespace Engine
