#include "app/Options.h"

#include <charconv>
#include <cstdio>
#include <string_view>

namespace App {

namespace {

template <typename T>
bool ParseNumber(std::string_view text, T& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

bool ParseFloat(const std::string& text, float& out) {
  // from_chars for float is missing from older standard libraries; strtof with a full-match check.
  char* end = nullptr;
  out = std::strtof(text.c_str(), &end);
  return !text.empty() && end == text.c_str() + text.size();
}

bool ParseSize(std::string_view text, int& width, int& height) {
  const std::size_t x = text.find('x');
  if (x == std::string_view::npos) return false;
  return ParseNumber(text.substr(0, x), width) && ParseNumber(text.substr(x + 1), height) && width >= 64 &&
         height >= 64 && width <= 16384 && height <= 16384;
}

}  // namespace

std::string Usage() {
  return "usage: rappel [options]\n"
         "  --save-dir DIR       where progress is kept (default: the per-user folder)\n"
         "  --assets DIR         authored data folder (default: the source tree's assets/)\n"
         "  --scene PATH         scene asset to open (e.g. scenes/showcase)\n"
         "  --window WxH         window size in points (default 540x960)\n"
         "  --fullscreen         start in fullscreen (F11 toggles)\n"
         "  --seed N             seed of the game's random source\n"
         "  --headless           no window, GL or audio device\n"
         "  --frames N           stop after N frames\n"
         "  --frame-time S       frame time of headless runs in seconds (default 1/60)\n"
         "  --screenshot FILE    write the last frame as PNG\n"
         "  --script FILE        scripted input\n"
         "  --record FILE        record this run's input\n"
         "  --replay FILE        replay a recorded run\n"
         "  --font FILE          UI font (default: DejaVu Sans Bold, shipped in assets/fonts)\n"
         "  --help               this text\n";
}

ParseResult ParseOptions(const std::vector<std::string>& arguments) {
  ParseResult result;
  Options& o = result.options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& arg = arguments[i];
    auto value = [&](std::string& out) -> bool {
      if (i + 1 >= arguments.size()) {
        result.error = "option " + arg + " needs a value";
        return false;
      }
      out = arguments[++i];
      return true;
    };
    std::string text;
    if (arg == "--help" || arg == "-h") {
      o.help = true;
    } else if (arg == "--fullscreen") {
      o.fullscreen = true;
    } else if (arg == "--headless") {
      o.headless = true;
    } else if (arg == "--save-dir") {
      if (!value(o.saveDir)) return result;
    } else if (arg == "--assets") {
      if (!value(o.assetsDir)) return result;
    } else if (arg == "--scene") {
      if (!value(o.scene)) return result;
    } else if (arg == "--screenshot") {
      if (!value(o.screenshot)) return result;
    } else if (arg == "--script") {
      if (!value(o.script)) return result;
    } else if (arg == "--record") {
      if (!value(o.record)) return result;
    } else if (arg == "--replay") {
      if (!value(o.replay)) return result;
    } else if (arg == "--font") {
      if (!value(o.font)) return result;
    } else if (arg == "--window") {
      if (!value(text)) return result;
      if (!ParseSize(text, o.windowWidth, o.windowHeight)) {
        result.error = "--window expects WIDTHxHEIGHT between 64 and 16384, got '" + text + "'";
        return result;
      }
    } else if (arg == "--seed") {
      if (!value(text)) return result;
      std::uint64_t seed = 0;
      if (!ParseNumber(std::string_view(text), seed)) {
        result.error = "--seed expects a non-negative integer, got '" + text + "'";
        return result;
      }
      o.seed = seed;
    } else if (arg == "--frames") {
      if (!value(text)) return result;
      if (!ParseNumber(std::string_view(text), o.frames) || o.frames < 0) {
        result.error = "--frames expects a non-negative integer, got '" + text + "'";
        return result;
      }
    } else if (arg == "--frame-time") {
      if (!value(text)) return result;
      if (!ParseFloat(text, o.frameTime) || !(o.frameTime > 0.0f && o.frameTime <= 1.0f)) {
        result.error = "--frame-time expects seconds in (0, 1], got '" + text + "'";
        return result;
      }
    } else {
      result.error = "unknown option '" + arg + "'";
      return result;
    }
  }
  if (!o.record.empty() && !o.replay.empty()) result.error = "--record and --replay cannot be combined";
  return result;
}

}  // namespace App
