#include "engine/ui/Font.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include "engine/core/Log.h"

// Private to this file: the renderer may compile its own copy of stb headers.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace Engine {

namespace {

// The scripts of the shipped languages: ASCII, Latin-1 and Latin Extended-A (Western
// European and Turkish text, and the pseudo-language's accents), Greek, Cyrillic (Russian and
// its neighbours), and the typographic punctuation texts use (dashes, quotes, the ellipsis,
// guillemets, the euro sign).
struct Range {
  char32_t first;
  int count;
};
constexpr Range kRanges[] = {{0x20, 95},  {0xA0, 96},   {0x100, 128}, {0x384, 75},
                             {0x400, 96}, {0x2010, 24}, {0x2039, 2},  {0x20AC, 1}};
// An empty texel between glyphs keeps filtered sampling from picking up a neighbour.
constexpr int kPadding = 1;

std::string& ConfiguredPath() {
  static std::string path;
  return path;
}

struct DefaultState {
  std::unique_ptr<Font> font;
  // Set even when loading fails, so a missing font is searched for and logged once, not on every
  // call.
  bool tried = false;
};
DefaultState& DefaultFontState() {
  static DefaultState state;
  return state;
}

constexpr char32_t kAsciiFirst = 0x20, kAsciiLast = 0x7E;
constexpr std::size_t kAsciiCount = kAsciiLast - kAsciiFirst + 1;

bool IsAscii(char32_t codepoint) { return codepoint >= kAsciiFirst && codepoint <= kAsciiLast; }
bool IsAsciiPunctuation(char32_t codepoint) {
  return IsAscii(codepoint) && !(codepoint >= U'0' && codepoint <= U'9') &&
         !((codepoint | 0x20) >= U'a' && (codepoint | 0x20) <= U'z');
}
std::uint64_t PairKey(char32_t left, char32_t right) { return (std::uint64_t{left} << 32) | right; }

enum class Script { Latin, Greek, Cyrillic, Common };
Script ScriptOf(char32_t codepoint) {
  if (codepoint < 0x370) return Script::Latin;
  if (codepoint < 0x400) return Script::Greek;
  if (codepoint < 0x500) return Script::Cyrillic;
  return Script::Common;
}
// Text mixes scripts only around punctuation: pairs across two scripts never meet.
bool MayKern(char32_t left, char32_t right) {
  const Script a = ScriptOf(left), b = ScriptOf(right);
  return a == b || a == Script::Common || b == Script::Common || IsAsciiPunctuation(left) ||
         IsAsciiPunctuation(right);
}

// The kerning of every pair of `codepoints` (sorted) in pixels at `scale`: printable ASCII
// pairs into `ascii` (a full table), the others that kern at all into `other`, in PairKey order.
void BuildKerning(const std::vector<char32_t>& codepoints, const stbtt_fontinfo& info, float scale,
                  std::vector<float>& ascii, std::vector<std::pair<std::uint64_t, float>>& other) {
  std::vector<int> glyphIndices;
  glyphIndices.reserve(codepoints.size());
  for (const char32_t codepoint : codepoints)
    glyphIndices.push_back(stbtt_FindGlyphIndex(&info, static_cast<int>(codepoint)));
  ascii.assign(kAsciiCount * kAsciiCount, 0.0f);
  other.clear();
  for (std::size_t l = 0; l < codepoints.size(); ++l)
    for (std::size_t r = 0; r < codepoints.size(); ++r) {
      if (!MayKern(codepoints[l], codepoints[r])) continue;
      const int advance = stbtt_GetGlyphKernAdvance(&info, glyphIndices[l], glyphIndices[r]);
      if (advance == 0) continue;
      const char32_t left = codepoints[l], right = codepoints[r];
      const float kerning = static_cast<float>(advance) * scale;
      if (IsAscii(left) && IsAscii(right))
        ascii[(left - kAsciiFirst) * kAsciiCount + (right - kAsciiFirst)] = kerning;
      else
        other.emplace_back(PairKey(left, right), kerning);
    }
}
}  // namespace

// Kerning is worked out at load for every pair of the atlas's glyphs, so the font file (most
// of a megabyte) need not stay in memory: all glyphs together have a few hundred pairs that
// kern at all.
struct Font::Impl {
  std::vector<char32_t> codepoints;  // sorted, parallel to glyphs
  std::vector<Glyph> glyphs;
  int fallback = -1;  // index of '?'
  // Printable ASCII pairs, looked up every frame by every label: a table of them all.
  std::vector<float> asciiKerning;
  // The other pairs that kern, by PairKey, sorted.
  std::vector<std::pair<std::uint64_t, float>> otherKerning;
};

Font::Font() : _impl(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl to destroy it.
Font::~Font() = default;

namespace {

// The whole file into `ttf`, checked as a TrueType font into `info`; false with `error`.
bool ReadFont(const std::string& path, std::vector<unsigned char>& ttf, stbtt_fontinfo& info,
              std::string& error) {
  // Only a regular file: a pipe in its place would be waited on for ever.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    error = path + (std::filesystem::exists(path, ec) ? ": not a regular file" : ": no such font file");
    return false;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = path + ": cannot open the font file";
    return false;
  }
  // Read in one go, at its size: the font is most of a megabyte, kept only while baking.
  file.seekg(0, std::ios::end);
  const std::streamoff size = file.tellg();
  file.seekg(0, std::ios::beg);
  ttf.assign(size > 0 ? static_cast<std::size_t>(size) : 0, 0);
  if (size > 0 && !file.read(reinterpret_cast<char*>(ttf.data()), size)) {
    error = path + ": cannot read the font file";
    return false;
  }
  const int offset = ttf.size() < 12 ? -1 : stbtt_GetFontOffsetForIndex(ttf.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&info, ttf.data(), offset)) {
    error = path + ": not a TrueType font";
    return false;
  }
  return true;
}

}  // namespace

bool Font::IsFont(const std::string& path, std::string& error) {
  std::vector<unsigned char> ttf;
  stbtt_fontinfo info{};
  return ReadFont(path, ttf, info, error);
}

bool Font::LoadFromFile(const std::string& path, std::string& error) {
  auto impl = std::make_unique<Impl>();
  std::vector<unsigned char> ttf;
  stbtt_fontinfo info{};
  if (!ReadFont(path, ttf, info, error)) return false;
  const int offset = stbtt_GetFontOffsetForIndex(ttf.data(), 0);
  const float scale = stbtt_ScaleForPixelHeight(&info, _pixelSize);
  int ascent = 0, descent = 0, lineGap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);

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
  int width = 1024, height = 1024;  // what the shipped scripts take at 48 px: packed at once
  bool fitted = false;
  for (int attempt = 0; attempt < 4 && !fitted; ++attempt) {
    // The glyphs are packed above the solid block's rows (the context packs `height` rows).
    coverage.assign(static_cast<std::size_t>(width) * (height + kSolidBlock), 0);
    stbtt_pack_context context;
    if (!stbtt_PackBegin(&context, coverage.data(), width, height, 0, kPadding, nullptr)) break;
    fitted = stbtt_PackFontRanges(&context, ttf.data(), offset, ranges.data(),
                                  static_cast<int>(ranges.size())) != 0;
    stbtt_PackEnd(&context);
    if (!fitted) (attempt % 2 == 0 ? height : width) *= 2;
  }
  if (!fitted) {
    error = path + ": the glyphs do not fit a font atlas";
    return false;
  }

  // A solid block below the glyphs: plain shapes sample it, so the whole UI draws with one
  // texture (see WhiteUv).
  for (int y = height; y < height + kSolidBlock; ++y)
    std::fill_n(coverage.begin() + static_cast<std::ptrdiff_t>(y) * width, kSolidBlock, std::uint8_t{255});
  const int packedHeight = height;
  height += kSolidBlock;
  _whiteUv = {kSolidBlock * 0.5f / static_cast<float>(width),
              (static_cast<float>(packedHeight) + kSolidBlock * 0.5f) / static_cast<float>(height)};

  for (std::size_t r = 0; r < std::size(kRanges); ++r) {
    for (int i = 0; i < kRanges[r].count; ++i) {
      const stbtt_packedchar& c = packed[r][static_cast<std::size_t>(i)];
      const char32_t codepoint = kRanges[r].first + static_cast<char32_t>(i);
      // Skip code points the font has no glyph for (they would show as empty boxes).
      if (codepoint != U' ' && stbtt_FindGlyphIndex(&info, static_cast<int>(codepoint)) == 0) continue;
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

  BuildKerning(impl->codepoints, info, scale, impl->asciiKerning, impl->otherKerning);
  _coverage = std::make_shared<const std::vector<std::uint8_t>>(std::move(coverage));
  _atlasWidth = width;
  _atlasHeight = height;
  _ascent = static_cast<float>(ascent) * scale;
  _descent = static_cast<float>(descent) * scale;
  _lineGap = static_cast<float>(lineGap) * scale;
  _path = path;
  _impl = std::move(impl);
  return true;
}

// The index found in codepoints is used directly in glyphs, so the two must grow together. The
// returned pointer lasts until the next successful load.
const Font::Glyph* Font::Find(char32_t codepoint) const {
  const auto& codepoints = _impl->codepoints;
  const auto it = std::lower_bound(codepoints.begin(), codepoints.end(), codepoint);
  if (it != codepoints.end() && *it == codepoint)
    return &_impl->glyphs[static_cast<std::size_t>(it - codepoints.begin())];
  return _impl->fallback >= 0 ? &_impl->glyphs[static_cast<std::size_t>(_impl->fallback)] : nullptr;
}

bool Font::Has(char32_t codepoint) const {
  return std::binary_search(_impl->codepoints.begin(), _impl->codepoints.end(), codepoint);
}

float Font::Kerning(char32_t left, char32_t right) const {
  if (IsAscii(left) && IsAscii(right)) {
    if (_impl->asciiKerning.empty()) return 0.0f;
    return _impl->asciiKerning[(left - kAsciiFirst) * kAsciiCount + (right - kAsciiFirst)];
  }
  const auto& pairs = _impl->otherKerning;
  const std::uint64_t key = PairKey(left, right);
  const auto it =
      std::lower_bound(pairs.begin(), pairs.end(), key,
                       [](const auto& pair, std::uint64_t wanted) { return pair.first < wanted; });
  return it != pairs.end() && it->first == key ? it->second : 0.0f;
}

void Font::SetFontPath(std::string path) {
  // Every session sets its font; baking the same atlas again would slow each one down.
  if (path == ConfiguredPath()) return;
  ConfiguredPath() = std::move(path);
  // Destroys the current default font, so pointers obtained from Default must not be kept across a
  // path change.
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
  // A configured path is the only candidate; if it fails, the system folders are not searched.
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
