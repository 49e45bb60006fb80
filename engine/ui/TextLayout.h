#pragma once
// Where the lines of a text break and how large it is drawn so that it fits its box: lines
// break at '\n' and, when wrapping, between words (inside a word too long for a line); a text
// too large for the box is shrunk, no smaller than a floor, and what still does not fit is
// cut with an ellipsis ("…"): lines beyond the box's height go, and the last line kept or a
// line too wide ends in one.
//
// Measuring stops where the box ends, so a text of any length costs what its visible part
// costs (plus a scan for its line breaks).
#include <cstddef>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

namespace Engine {

class Font;

class TextLayout {
 public:
  struct Request {
    float fontSize = 36.0f;  // reference pixels, before fitting
    // The box in reference pixels; a side of 0 or less does not bound the text.
    glm::vec2 box{0.0f};
    bool wrap = false;
    int maxLines = 0;       // 0: as many as the box's height holds
    float minScale = 1.0f;  // the floor of the shrink, a fraction of fontSize
  };
  struct Line {
    std::size_t begin = 0;  // bytes of the text, [begin, end)
    std::size_t end = 0;
    float width = 0.0f;  // reference pixels at the laid-out size, the ellipsis included
    bool ellipsis = false;
  };

  // Lays `text` out; keeps the room of earlier layouts (steady use allocates nothing).
  void Lay(const Font& font, std::string_view text, const Request& request);

  float FontSize() const { return _fontSize; }  // the size drawn at, after any shrink
  bool Shrunk() const { return _shrunk; }
  bool Cut() const { return _cut; }
  const std::vector<Line>& Lines() const { return _lines; }
  // Width of the widest line and height of all lines, reference pixels.
  glm::vec2 Size() const { return _size; }

  static constexpr char32_t kEllipsis = U'\u2026';

 private:
  // Breaks `text` into lines `maxWidth` atlas pixels wide at most (0: unbounded), stopping
  // once more than `lineLimit` lines (0: no limit) were made; false when it stopped early or
  // a line is wider than `maxWidth` (no wrap, or a word broken inside).
  bool Break(const Font& font, std::string_view text, float maxWidth, bool wrap, std::size_t lineLimit);
  // After a Break at the floor size: lines too wide, and the last one when text was left
  // over, end in the ellipsis.
  void CutToFit(const Font& font, std::string_view text, float maxWidth);
  static void CutLine(const Font& font, std::string_view text, Line& line, float maxWidth);
  void Finish(float scale);

  std::vector<Line> _lines;
  float _fontSize = 0.0f;
  bool _shrunk = false;
  bool _cut = false;
  bool _more = false;        // the last Break stopped at its line limit with text left
  float _lineHeight = 0.0f;  // atlas pixels
  glm::vec2 _size{0.0f};
};

}  // namespace Engine
