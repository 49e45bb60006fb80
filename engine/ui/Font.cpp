#include "engine/ui/Font.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/core/Log.h"

// Private to this file: the renderer may compile its own copy of stb headers.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace Engine {

namespace {

// Latin text: ASCII, Latin-1 and the typographic punctuation phrase texts may use.
struct Range {
  char32_t first;
  int count;
};
constexpr Range kRanges[] = {{0x20, 95},  {0xA0, 96},  {0x2013, 2}, {0x2018, 2},
                             {0x201C, 2}, {0x2026, 1}, {0x20AC, 1}};
constexpr int kPadding = 1;

std::string& ConfiguredPath() {
  static std::string path;
  return path;
}

struct DefaultState {
  std::unique_ptr<Font> font;
  bool tried = false;
};
DefaultState& DefaultFontState() {
  static DefaultState state;
  return state;
}

}  // namespace

struct Font::Impl {
  std::vector<unsigned char> ttf;
  stbtt_fontinfo info{};
  float scale = 1.0f;
  std::vector<char32_t> codepoints;  // sorted, parallel to glyphs
  std::vector<Glyph> glyphs;
  int fallback = -1;  // index of '?'
  // Kerning of printable ASCII pairs, looked up every frame by every label: stb's lookup
  // searches the font's tables each time.
  std::vector<float> asciiKerning;
};

namespace {
constexpr char32_t kAsciiFirst = 0x20, kAsciiLast = 0x7E;
constexpr std::size_t kAsciiCount = kAsciiLast - kAsciiFirst + 1;
}  // namespace

Font::Font() : _impl(std::make_unique<Impl>()) {}
Font::~Font() = default;

bool Font::LoadFromFile(const std::string& path, std::string& error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = path + ": cannot open the font file";
    return false;
  }
  auto impl = std::make_unique<Impl>();
  // Read in one go, at its size: the font is most of a megabyte.
  file.seekg(0, std::ios::end);
  const std::streamoff size = file.tellg();
  file.seekg(0, std::ios::beg);
  impl->ttf.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
  if (size > 0 && !file.read(reinterpret_cast<char*>(impl->ttf.data()), size)) {
    error = path + ": cannot read the font file";
    return false;
  }
  const int offset = stbtt_GetFontOffsetForIndex(impl->ttf.data(), 0);
  if (impl->ttf.size() < 12 || offset < 0 || !stbtt_InitFont(&impl->info, impl->ttf.data(), offset)) {
    error = path + ": not a TrueType font";
    return false;
  }
  impl->scale = stbtt_ScaleForPixelHeight(&impl->info, _pixelSize);
  int ascent = 0, descent = 0, lineGap = 0;
  stbtt_GetFontVMetrics(&impl->info, &ascent, &descent, &lineGap);

  std::vector<stbtt_pack_range> ranges;
  std::vector<std::vector<stbtt_packedchar>> packed;
  packed.reserve(std::size(kRanges));
  for (const Range& range : kRanges) {
    packed.emplace_back(static_cast<std::size_t>(range.count));
    stbtt_pack_range r{};
    r.font_size = _pixelSize;
    r.first_unicode_codepoint_in_range = static_cast<int>(range.first);
    r.num_chars = range.count;
    r.chardata_for_range = packed.back().data();
    ranges.push_back(r);
  }
  // Grow the atlas until everything fits.
  std::vector<unsigned char> coverage;
  int width = 512, height = 512;
  bool fitted = false;
  for (int attempt = 0; attempt < 4 && !fitted; ++attempt) {
    coverage.assign(static_cast<std::size_t>(width) * height, 0);
    stbtt_pack_context context;
    if (!stbtt_PackBegin(&context, coverage.data(), width, height, 0, kPadding, nullptr)) break;
    fitted = stbtt_PackFontRanges(&context, impl->ttf.data(), offset, ranges.data(),
                                  static_cast<int>(ranges.size())) != 0;
    stbtt_PackEnd(&context);
    if (!fitted) (attempt % 2 == 0 ? height : width) *= 2;
  }
  if (!fitted) {
    error = path + ": the glyphs do not fit a font atlas";
    return false;
  }

  for (std::size_t r = 0; r < std::size(kRanges); ++r) {
    for (int i = 0; i < kRanges[r].count; ++i) {
      const stbtt_packedchar& c = packed[r][static_cast<std::size_t>(i)];
      const char32_t codepoint = kRanges[r].first + static_cast<char32_t>(i);
      // Skip code points the font has no glyph for (they would show as empty boxes).
      if (codepoint != U' ' && stbtt_FindGlyphIndex(&impl->info, static_cast<int>(codepoint)) == 0) continue;
      Glyph glyph;
      glyph.min = {c.xoff, -c.yoff2};
      glyph.max = {c.xoff2, -c.yoff};
      glyph.uvMin = {static_cast<float>(c.x0) / width, static_cast<float>(c.y1) / height};
      glyph.uvMax = {static_cast<float>(c.x1) / width, static_cast<float>(c.y0) / height};
      glyph.advance = c.xadvance;
      if (codepoint == U'?') impl->fallback = static_cast<int>(impl->glyphs.size());
      impl->codepoints.push_back(codepoint);
      impl->glyphs.push_back(glyph);
    }
  }

  impl->asciiKerning.resize(kAsciiCount * kAsciiCount);
  for (std::size_t left = 0; left < kAsciiCount; ++left)
    for (std::size_t right = 0; right < kAsciiCount; ++right)
      impl->asciiKerning[left * kAsciiCount + right] =
          static_cast<float>(stbtt_GetCodepointKernAdvance(&impl->info, static_cast<int>(kAsciiFirst + left),
                                                           static_cast<int>(kAsciiFirst + right))) *
          impl->scale;

  _coverage = std::move(coverage);
  _atlasWidth = width;
  _atlasHeight = height;
  _ascent = static_cast<float>(ascent) * impl->scale;
  _descent = static_cast<float>(descent) * impl->scale;
  _lineGap = static_cast<float>(lineGap) * impl->scale;
  _path = path;
  _impl = std::move(impl);
  return true;
}

const Font::Glyph* Font::Find(char32_t codepoint) const {
  const auto& codepoints = _impl->codepoints;
  const auto it = std::lower_bound(codepoints.begin(), codepoints.end(), codepoint);
  if (it != codepoints.end() && *it == codepoint)
    return &_impl->glyphs[static_cast<std::size_t>(it - codepoints.begin())];
  return _impl->fallback >= 0 ? &_impl->glyphs[static_cast<std::size_t>(_impl->fallback)] : nullptr;
}

float Font::Kerning(char32_t left, char32_t right) const {
  if (_impl->ttf.empty()) return 0.0f;
  if (left >= kAsciiFirst && left <= kAsciiLast && right >= kAsciiFirst && right <= kAsciiLast)
    return _impl->asciiKerning[(left - kAsciiFirst) * kAsciiCount + (right - kAsciiFirst)];
  return static_cast<float>(
             stbtt_GetCodepointKernAdvance(&_impl->info, static_cast<int>(left), static_cast<int>(right))) *
         _impl->scale;
}

void Font::SetFontPath(std::string path) {
  // Every session sets its font; baking the same atlas again would slow each one down.
  if (path == ConfiguredPath()) return;
  ConfiguredPath() = std::move(path);
  ResetDefault();
}

std::vector<std::string> Font::SearchPaths() {
  return {
      "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", "/usr/share/fonts/TTF/DejaVuSans-Bold.ttf",
      "/usr/share/fonts/dejavu/DejaVuSans-Bold.ttf",          "/usr/local/share/fonts/DejaVuSans-Bold.ttf",
      "/usr/share/fonts/truetype/DejaVuSans-Bold.ttf",        "/Library/Fonts/DejaVuSans-Bold.ttf"};
}

const Font* Font::Default() {
  DefaultState& state = DefaultFontState();
  if (state.tried) return state.font.get();
  state.tried = true;
  const std::vector<std::string> paths =
      ConfiguredPath().empty() ? SearchPaths() : std::vector<std::string>{ConfiguredPath()};
  std::string tried;
  for (const std::string& path : paths) {
    auto font = std::make_unique<Font>();
    std::string error;
    if (font->LoadFromFile(path, error)) {
      state.font = std::move(font);
      return state.font.get();
    }
    tried += "\n  " + error;
  }
  Log::Error("UI font not found, text will not be drawn; tried:" + tried);
  return nullptr;
}

void Font::ResetDefault() {
  DefaultFontState().font.reset();
  DefaultFontState().tried = false;
}

}  // namespace Engine
