#pragma once
// A string drawn with the UI font inside its RectTransform: size in reference pixels,
// colour, alignment on both axes; '\n' starts a new line, and `wrap` breaks lines between
// words at the rect's width.
//
// A text that names a key of the string table ("key" in authored data, SetKey in code)
// shows that key's text in the shown language and follows every language change; SetText
// shows a fixed text instead.
//
// A text larger than its rect is shrunk (down to minScale of its size), then cut with an
// ellipsis: it never spills out of its box. A rect with no width or height does not bound it.
// Every text is drawn at fontSize times the UI's text scale (1, or 1.25 for large text).
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/ui/Graphic.h"
#include "engine/ui/StringTable.h"
#include "engine/ui/TextLayout.h"

namespace Engine {

class Font;

enum class TextAlignX : std::uint8_t { Left, Center, Right };
enum class TextAlignY : std::uint8_t { Top, Middle, Bottom };

class Text : public Graphic {
 public:
  Text() { raycastTarget = false; }  // labels let the pointer through to what they label
  ~Text() override;
  Text(const Text&) = delete;
  Text& operator=(const Text&) = delete;

  // UTF-8: what is drawn (a keyed text keeps it filled in).
  std::string text;
  // Height from the font's ascent to its descent, reference pixels, before the text scale.
  float fontSize = 36.0f;
  TextAlignX alignX = TextAlignX::Center;
  TextAlignY alignY = TextAlignY::Middle;
  bool wrap = false;
  int maxLines = 0;       // 0: as many as the rect's height holds
  float minScale = 0.6f;  // how far a text may shrink to fit, a fraction of its size
  // A copy of the text drawn first, behind it, so labels stay legible over a busy 3D scene.
  // Transparent (the default) draws none; its alpha is multiplied by the text's own.
  glm::vec4 shadowColor{0.0f};
  // Where the shadow sits relative to the text, reference pixels (y up).
  glm::vec2 shadowOffset{0.0f, -3.0f};

  // A fixed text: forgets any key.
  void SetText(std::string value);
  // The string table's `key`, alternative `alternative` (modulo their count), its `{name}`
  // placeholders filled from `args`; refilled at every language change.
  void SetKey(std::string_view key, std::initializer_list<StringArg> args = {}, std::size_t alternative = 0);
  const std::string& Key() const { return _key; }
  // Keeps `text` as it is from now on, whatever the language.
  void ClearKey() { _key.clear(); }

  // Width and height of the whole text in reference pixels at its drawn size, unbounded
  // (zero without a font). With `maxWidth` > 0 and `wrap`, lines break at that width.
  glm::vec2 PreferredSize(float maxWidth = 0.0f) const;
  // The layout drawn in the rect as it is now: size after shrinking, lines, whether cut.
  const TextLayout& Fitted() const;

  void Build(UiBuildContext& context) const override;
  void ReadFields(Assets::FieldReader& fields);

  // --- the UI's text scale ------------------------------------------------------------------
  // Multiplies every text's size (1: normal, 1.25: large); positive.
  static void SetTextScale(float scale);
  static float TextScale();
  // Fills every keyed text again from the string table (it calls this when its language or
  // contents change).
  static void RefreshKeyed();

 private:
  void Fill();
  TextLayout::Request LayoutRequest(glm::vec2 box) const;
  // Every glyph's quad, moved by `offset` (reference pixels), in one colour.
  void BuildGlyphs(UiBuildContext& context, const Font& font, const TextLayout& layout, glm::vec2 offset,
                   std::uint32_t color) const;

  std::string _key;
  std::vector<std::pair<std::string, std::string>> _args;
  std::size_t _alternative = 0;
  bool _registered = false;

  // The last layout and what it was made from: most frames redraw an unchanged text.
  struct LayoutCache {
    TextLayout layout;
    std::string text;
    TextLayout::Request request;
    const Font* font = nullptr;
    bool valid = false;
  };
  mutable LayoutCache _fitted;
  mutable TextLayout _measure;
};

// Decodes one UTF-8 code point at text[index] and advances index; U+FFFD for bad bytes.
char32_t DecodeUtf8(std::string_view text, std::size_t& index);

}  // namespace Engine
