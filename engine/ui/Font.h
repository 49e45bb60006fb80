#pragma once
// A font atlas baked with stb_truetype: the glyphs of Latin, Greek and Cyrillic text at one
// pixel size as one byte of coverage a pixel (the renderer draws it as white at that alpha),
// scaled by Text to any size.
//
// The UI's font is the file set with SetFontPath (the game's own copy of DejaVu Sans Bold in
// assets/fonts, or the --font option); without one, DejaVu Sans Bold is looked up in the
// usual font folders. A missing or broken font is logged once as an error naming every path
// tried; the UI then draws no text but keeps working.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

namespace Engine {

class Font {
 public:
  struct Glyph {
    glm::vec2 min{0.0f};  // quad corners from the pen on the baseline, y up, atlas pixels
    glm::vec2 max{0.0f};
    glm::vec2 uvMin{0.0f};  // uv of min (bottom-left) and max (top-right)
    glm::vec2 uvMax{0.0f};
    float advance = 0.0f;
  };

  Font();
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // Bakes the atlas from a TrueType file; false with `error` naming the file otherwise.
  bool LoadFromFile(const std::string& path, std::string& error);
  // Whether `path` is a TrueType font the atlas can be baked from, without baking it; false
  // with `error` naming the file otherwise.
  static bool IsFont(const std::string& path, std::string& error);

  // The glyph for a code point; '?' for code points the atlas lacks, null if even that is
  // missing.
  const Glyph* Find(char32_t codepoint) const;
  // The atlas has this code point's own glyph (not the '?' Find falls back to).
  bool Has(char32_t codepoint) const;
  // Extra advance between two glyphs, atlas pixels.
  float Kerning(char32_t left, char32_t right) const;

  float PixelSize() const { return _pixelSize; }  // the size the atlas was baked at
  float Ascent() const { return _ascent; }        // above the baseline, atlas pixels
  float Descent() const { return _descent; }      // below the baseline, negative
  float LineHeight() const { return _ascent - _descent + _lineGap; }
  glm::ivec2 AtlasSize() const { return {_atlasWidth, _atlasHeight}; }
  // Where the atlas is solid (full coverage, filtering included): a plain shape drawn with
  // the atlas at this uv comes out exactly as with a white texture.
  glm::vec2 WhiteUv() const { return _whiteUv; }
  // One byte a pixel (TextureFormat::Coverage8), row 0 at v = 0; shared with the textures
  // made from it. Null until a font is loaded.
  const std::shared_ptr<const std::vector<std::uint8_t>>& AtlasCoverage() const { return _coverage; }
  const std::string& Path() const { return _path; }

  // --- the UI's font ----------------------------------------------------------------------
  // Another font file for the UI (empty: search the font folders); takes effect at the next
  // Default(), which reloads when the path changed.
  static void SetFontPath(std::string path);
  // The folders and files searched when no path is set, in order.
  static std::vector<std::string> SearchPaths();
  // The UI's font, loaded on first use; null (error logged once) when none could be read.
  static const Font* Default();
  // Forgets the loaded default font (tests).
  static void ResetDefault();

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
  float _pixelSize = 48.0f;
  float _ascent = 0.0f;
  float _descent = 0.0f;
  float _lineGap = 0.0f;
  int _atlasWidth = 0;
  int _atlasHeight = 0;
  glm::vec2 _whiteUv{0.0f};
  // Side of the solid block, pixels: wide enough that linear filtering at its centre reads
  // only solid texels.
  static constexpr int kSolidBlock = 4;
  std::shared_ptr<const std::vector<std::uint8_t>> _coverage;
  std::string _path;
};

}  // namespace Engine
