#pragma once
// A string drawn with the UI font inside its RectTransform: size in reference pixels,
// colour, alignment on both axes; '\n' starts a new line. Text does not wrap.
#include <cstdint>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/ui/Graphic.h"

namespace Engine {

class Font;

enum class TextAlignX : std::uint8_t { Left, Center, Right };
enum class TextAlignY : std::uint8_t { Top, Middle, Bottom };

class Text : public Graphic {
 public:
  Text() { raycastTarget = false; }  // labels let the pointer through to what they label

  // UTF-8.
  std::string text;
  // Height from the font's ascent to its descent, reference pixels.
  float fontSize = 36.0f;
  TextAlignX alignX = TextAlignX::Center;
  TextAlignY alignY = TextAlignY::Middle;
  // A copy of the text drawn first, behind it, so labels stay legible over a busy 3D scene.
  // Transparent (the default) draws none; its alpha is multiplied by the text's own.
  glm::vec4 shadowColor{0.0f};
  // Where the shadow sits relative to the text, reference pixels (y up).
  glm::vec2 shadowOffset{0.0f, -3.0f};

  void SetText(std::string value) { text = std::move(value); }

  // Width and height of the whole text in reference pixels (zero without a font).
  glm::vec2 PreferredSize() const;

  void Build(UiBuildContext& context) const override;
  void ReadFields(Assets::FieldReader& fields);

 private:
  // Every glyph's quad, moved by `offset` (reference pixels), in one colour.
  void BuildGlyphs(UiBuildContext& context, const Font& font, glm::vec2 offset, std::uint32_t color) const;
};

// Decodes one UTF-8 code point at text[index] and advances index; U+FFFD for bad bytes.
char32_t DecodeUtf8(const std::string& text, std::size_t& index);

}  // namespace Engine
