#include "engine/ui/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Font.h"
#include "engine/ui/Text.h"

namespace Engine {

namespace {

constexpr float kShrinkStep = 0.05f;  // of the authored size, per try

// Advance of `c` after `previous` (0: none), atlas pixels; glyphs the font lacks take none.
float Advance(const Font& font, char32_t previous, char32_t c) {
  const Font::Glyph* glyph = font.Find(c);
  if (!glyph) return 0.0f;
  return glyph->advance + (previous ? font.Kerning(previous, c) : 0.0f);
}

// The lines a box of `height` (0: unbounded) holds, capped by `maxLines` (0: no cap); 0 is
// no limit. A box always holds one line, however low: height alone never hides a label.
std::size_t LineLimit(const Font& font, float fontSize, float height, int maxLines) {
  std::size_t limit = maxLines > 0 ? static_cast<std::size_t>(maxLines) : 0;
  if (height > 0.0f) {
    const float lineHeight = font.LineHeight() * fontSize / font.PixelSize();
    const auto fit = static_cast<std::size_t>(std::max(1.0f, std::floor((height + 0.5f) / lineHeight)));
    limit = limit ? std::min(limit, fit) : fit;
  }
  return limit;
}

}  // namespace

void TextLayout::Lay(const Font& font, std::string_view text, const Request& request) {
  _cut = false;
  _lineHeight = font.LineHeight();
  const float floor = std::clamp(request.minScale, kShrinkStep, 1.0f);
  const bool wrap = request.wrap && request.box.x > 0.0f;
  for (int step = 0;; ++step) {
    float factor = 1.0f - kShrinkStep * static_cast<float>(step);
    const bool last = factor <= floor + 1e-4f;
    if (last) factor = floor;
    _fontSize = request.fontSize * factor;
    _shrunk = factor < 1.0f;
    const float scale = _fontSize / font.PixelSize();
    const float maxWidth = request.box.x > 0.0f ? request.box.x / scale : 0.0f;
    const std::size_t limit = LineLimit(font, _fontSize, request.box.y, request.maxLines);
    if (Break(font, text, maxWidth, wrap, limit)) {
      Finish(scale);
      return;
    }
    if (last) {
      CutToFit(font, text, maxWidth);
      _cut = true;
      Finish(scale);
      return;
    }
  }
}

bool TextLayout::Break(const Font& font, std::string_view text, float maxWidth, bool wrap,
                       std::size_t lineLimit) {
  _lines.clear();
  _lines.reserve(4);  // the lines of any label, so a text that grows a line allocates nothing
  _more = false;
  bool fits = true;
  std::size_t index = 0;
  while (true) {
    if (lineLimit && _lines.size() == lineLimit) {
      _more = true;
      return false;
    }
    Line line{index, text.size(), 0.0f, false};
    std::size_t next = text.size();
    bool newline = false;
    float width = 0.0f;
    char32_t previous = 0;
    std::size_t lastSpace = std::string_view::npos;
    float widthAtSpace = 0.0f;
    for (std::size_t i = index; i < text.size();) {
      const std::size_t at = i;
      const char32_t c = DecodeUtf8(text, i);
      if (c == U'\n') {
        line.end = at;
        next = i;
        newline = true;
        break;
      }
      const float advance = Advance(font, previous, c);
      if (maxWidth > 0.0f && width + advance > maxWidth && at > index) {
        if (wrap && c == U' ') {
          line.end = at;
          next = i;
        } else if (wrap && lastSpace != std::string_view::npos) {
          line.end = lastSpace;
          width = widthAtSpace;
          next = lastSpace + 1;
        } else if (wrap) {
          // A word longer than the line: broken inside it.
          fits = false;
          line.end = at;
          next = at;
        } else {
          // A line that may not wrap is cut later: its width says it overflows, and the rest
          // of it is not measured.
          fits = false;
          line.end = at;
          width += advance;
          const std::size_t end = text.find('\n', at);
          newline = end != std::string_view::npos;
          next = newline ? end + 1 : text.size();
        }
        break;
      }
      if (c == U' ') {
        lastSpace = at;
        widthAtSpace = width;
      }
      width += advance;
      previous = c;
    }
    line.width = width;
    _lines.push_back(line);
    // A text ending in '\n' has an empty last line.
    if (next >= text.size() && !newline) return fits;
    index = next;
  }
}

void TextLayout::CutLine(const Font& font, std::string_view text, Line& line, float maxWidth) {
  const Font::Glyph* ellipsis = font.Find(kEllipsis);
  const float ellipsisWidth = ellipsis ? ellipsis->advance : 0.0f;
  // The longest start of the line that leaves room for the ellipsis, without trailing spaces.
  float width = 0.0f;
  char32_t previous = 0;
  std::size_t keep = line.begin;
  float keptWidth = 0.0f;
  for (std::size_t i = line.begin; i < line.end;) {
    const char32_t c = DecodeUtf8(text, i);
    width += Advance(font, previous, c);
    previous = c;
    if (maxWidth > 0.0f && width + ellipsisWidth > maxWidth) break;
    if (c != U' ') {
      keep = i;
      keptWidth = width;
    }
  }
  line.end = keep;
  line.width = keptWidth + ellipsisWidth;
  line.ellipsis = true;
}

void TextLayout::CutToFit(const Font& font, std::string_view text, float maxWidth) {
  for (Line& line : _lines)
    if (maxWidth > 0.0f && line.width > maxWidth) CutLine(font, text, line, maxWidth);
  if (_more && !_lines.empty() && !_lines.back().ellipsis) CutLine(font, text, _lines.back(), maxWidth);
}

void TextLayout::Finish(float scale) {
  _size = glm::vec2(0.0f);
  for (Line& line : _lines) {
    line.width *= scale;
    _size.x = std::max(_size.x, line.width);
  }
  _size.y = _lineHeight * scale * static_cast<float>(_lines.size());
}

}  // namespace Engine
