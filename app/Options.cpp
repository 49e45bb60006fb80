/*
 * Turns the command line into an Options value, or into one error text for the first problem
 * found. ParseOptions walks the arguments from left to right; options that need a value fetch it
 * through its `value` helper, and numbers and sizes go through the small parsers at the top. After
 * the loop CheckCombinations judges the options as a whole. Several of its tests read a field's
 * value to tell whether the option was given, so they depend on the ranges the parser lets
 * through. Nothing is printed here: the texts are returned to the caller.
 */
#include "app/Options.h"

#include "engine/render/RenderScaleController.h"
#include "game/foundation/GameOptions.h"

#include <charconv>
#include <cstdio>
#include <string_view>

namespace App {

namespace {

// Accepts the text only if the number uses all of it: "12" passes, while "12x", " 12", "+12" and
// an empty text fail, as does a number too large for T. An unsigned T also refuses "-1". `out` may
// already be written when this returns false ("12x" stores 12), so callers must not use it then.
template <typename T>
bool ParseNumber(std::string_view text, T& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

bool ParseFloat(const std::string& text, float& out) {
  // from_chars for float is missing from older standard libraries; strtof with a full-match check.
  char* end = nullptr;
  // strtof is more lenient than from_chars: it skips leading spaces and reads "inf" and "nan". The
  // callers' range checks have to turn those away.
  out = std::strtof(text.c_str(), &end);
  return !text.empty() && end == text.c_str() + text.size();
}

// "3-7" gives 3 and 7, and a lone "5" gives 5 and 5. The text is split at the first dash, so "-3"
// fails on the empty part before it, and "3--7" reads the end as -7 and fails the order test.
bool ParseRange(std::string_view text, int& from, int& to) {
  const std::size_t dash = text.find('-');
  if (dash == std::string_view::npos) {
    if (!ParseNumber(text, from)) return false;
    to = from;
  } else if (!ParseNumber(text.substr(0, dash), from) || !ParseNumber(text.substr(dash + 1), to)) {
    return false;
  }
  return from >= 1 && to >= from && to <= kMaxReportLevel;
}

// Needs a lower-case x with a whole number on each side: "540x960" gives 540 and 960. Both limits
// are included, so 64x64 passes and 63x64 does not.
bool ParseSize(std::string_view text, int& width, int& height) {
  const std::size_t x = text.find('x');
  if (x == std::string_view::npos) return false;
  return ParseNumber(text.substr(0, x), width) && ParseNumber(text.substr(x + 1), height) && width >= 64 &&
         height >= 64 && width <= 16384 && height <= 16384;
}

// Options that make no sense together, or one without the other it needs.
std::string CheckCombinations(const Options& o) {
  // The first conflict found is the one reported, so the order of these tests decides which
  // message a command line with several conflicts gets.
  if (!o.record.empty() && !o.replay.empty()) return "--record and --replay cannot be combined";
  const bool reporting = !o.report.empty();
  if (o.bot && !o.replay.empty())
    return "--bot and --replay cannot be combined (the recording plays the run)";
  if (o.bot && !o.script.empty()) return "--bot and --script cannot be combined (both would play)";
  if (o.botSkillGiven && !o.bot && !reporting) return "--bot-skill needs --bot or --report";
  // ParseRange lets nothing below 1 through, so a positive levelsFrom means that --levels was
  // given.
  if (o.levelsFrom > 0 && !reporting) return "--levels needs --report FILE";
  // --seeds accepts 0, so the number alone could not tell whether the option was given; the flag
  // can.
  if (o.seedsGiven && !reporting) return "--seeds needs --report FILE";
  if (o.jobsGiven && !reporting) return "--jobs needs --report FILE";
  if (reporting) {
    if (o.level > 0) return "--report plays --levels A-B, not --level";
    if (o.botSkillGiven) return "--report plays both skills; --bot-skill does not apply";
    if (o.watch) return "--report and --watch cannot be combined";
    if (!o.record.empty() || !o.replay.empty() || !o.script.empty())
      return "--report plays its own attempts; --record, --replay and --script do not apply";
    // --frames 0 is a valid request, hence the test for 0 or more and not for a positive number.
    if (o.frames >= 0 || !o.screenshot.empty())
      return "--report runs every attempt to its end; drop --frames and --screenshot";
  }
  // An explicit auto is refused here just like a number, which is why it has a flag of its own
  // besides the optional scale.
  if ((o.renderScale || o.renderScaleAuto) && (o.headless || reporting))
    return "--render-scale needs a window (a headless run and the report draw nothing)";
  if (o.watch && !o.replay.empty())
    return "--watch and --replay cannot be combined (an edited level changes the run)";
  return "";
}

}  // namespace

// The defaults and limits in this text are typed by hand. Nothing ties them to the checks in
// ParseOptions or to the defaults in Options, so a change there has to be repeated here.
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
         "  --frame-time S       seconds a frame steps (default 1/60); a window given it, a\n"
         "                       --script or a --screenshot steps by it too, not by the clock\n"
         "  --screenshot FILE    write the last frame as PNG\n"
         "  --script FILE        scripted input\n"
         "  --record FILE        record this run's input\n"
         "  --replay FILE        replay a recorded run\n"
         "  --font FILE          UI font (default: DejaVu Sans Bold, shipped in assets/fonts)\n"
         "  --lang CODE          show the game in this language (en, es, pt-BR, fr, de, it, ru, tr;\n"
         "                       default: the one chosen in the settings, else the system's)\n"
         "  --bot                the level bot plays (in the window, or with --headless)\n"
         "  --bot-skill S        careful (default), careless, or REACTION,NOISE (seconds, world units)\n"
         "  --level N            open level N; the saved level moves only when a win passes it\n"
         "  --game-speed P       play at P percent of normal speed (100, 85 or 70) without\n"
         "                       changing the saved option\n"
         "  --report FILE        play levels with the bot, careful once and careless over seeds, and\n"
         "                       write what happened per level (JSON, or CSV for a .csv FILE)\n"
         "  --levels A-B         the report's levels (default: the first pass and the second pass's\n"
         "                       first set)\n"
         "  --seeds N            careless attempts per level in the report (default 40)\n"
         "  --jobs N             processes the report plays on (default: one per core)\n"
         "  --watch              reload the open level when its files or the level list change\n"
         "  --render-scale S     draw the 3D scene at S (0.75 to 1) of the window's pixels, or\n"
         "                       auto: lower it while frames are late (default in a player's window)\n"
         "  --help               this text\n";
}

// Success is an empty `error`. On a failure the options hold whatever was read up to that point,
// so `error` has to be looked at first. When an option is repeated, the later value replaces the
// earlier one.
ParseResult ParseOptions(const std::vector<std::string>& arguments) {
  ParseResult result;
  Options& o = result.options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& arg = arguments[i];
    // Takes the next argument as it is, even one that starts with dashes: "--save-dir --bot" names
    // a folder "--bot" and does not turn on the bot. Moving `i` here keeps the loop from reading
    // the value as an option: for "--level 3 --bot", `i` goes from 0 to 1 here and to 2 in the
    // loop. `arg` still refers to the option itself.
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
      // Parsing goes on after this, so a bad option later on the line still gives an error along
      // with the help flag.
      o.help = true;
    } else if (arg == "--fullscreen") {
      o.fullscreen = true;
    } else if (arg == "--headless") {
      o.headless = true;
    } else if (arg == "--bot") {
      o.bot = true;
    } else if (arg == "--watch") {
      o.watch = true;
    } else if (arg == "--bot-skill") {
      if (!value(text)) return result;
      // Parse is handed result.error for its message, so a refusal returns without setting a text
      // here.
      if (!Bot::BotSkill::Parse(text, o.botSkill, result.error)) return result;
      o.botSkillGiven = true;
    } else if (arg == "--level") {
      if (!value(text)) return result;
      if (!ParseNumber(std::string_view(text), o.level) || o.level < 1) {
        result.error = "--level expects a level number of 1 or more, got '" + text + "'";
        return result;
      }
    } else if (arg == "--game-speed") {
      if (!value(text)) return result;
      // IsOfferedSpeed decides which speeds pass; the numbers in the message are plain text and
      // must follow it.
      if (!ParseNumber(std::string_view(text), o.gameSpeed) ||
          !Others::GameOptions::IsOfferedSpeed(o.gameSpeed)) {
        result.error = "--game-speed expects 100, 85 or 70 (percent), got '" + text + "'";
        return result;
      }
    } else if (arg == "--levels") {
      if (!value(text)) return result;
      if (!ParseRange(text, o.levelsFrom, o.levelsTo)) {
        result.error = "--levels expects A-B with 1 <= A <= B <= " + std::to_string(kMaxReportLevel) +
                       " (or one level N), got '" + text + "'";
        return result;
      }
    } else if (arg == "--report") {
      if (!value(o.report)) return result;
      // An empty argument is a value as far as the helper can tell. It has to be refused here,
      // because an empty `report` means that no report was asked for.
      if (o.report.empty()) {
        result.error = "--report needs a file name";
        return result;
      }
    } else if (arg == "--seeds") {
      if (!value(text)) return result;
      // 0 is allowed and asks for no careless attempts.
      if (!ParseNumber(std::string_view(text), o.seeds) || o.seeds < 0 || o.seeds > 10000) {
        result.error = "--seeds expects a number of attempts between 0 and 10000, got '" + text + "'";
        return result;
      }
      o.seedsGiven = true;
    } else if (arg == "--jobs") {
      if (!value(text)) return result;
      if (!ParseNumber(std::string_view(text), o.jobs) || o.jobs < 1 || o.jobs > kMaxReportJobs) {
        result.error = "--jobs expects a number of processes between 1 and " +
                       std::to_string(kMaxReportJobs) + ", got '" + text + "'";
        return result;
      }
      o.jobsGiven = true;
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
    } else if (arg == "--lang") {
      if (!value(o.lang)) return result;
      // Refused because an empty code could not be told from a missing --lang.
      if (o.lang.empty()) {
        result.error = "--lang needs a language code (en, es, pt-BR, fr, de, it, ru, tr)";
        return result;
      }
    } else if (arg == "--render-scale") {
      if (!value(text)) return result;
      float scale = 0.0f;
      if (text == "auto") {
        o.renderScaleAuto = true;
        // Each form clears the other, so the last one wins: "--render-scale 0.8 --render-scale
        // auto" ends as auto with no fixed scale.
        o.renderScale.reset();
      } else if (ParseFloat(text, scale) && scale >= Engine::kMinRenderScale && scale <= 1.0f) {
        o.renderScale = scale;
        o.renderScaleAuto = false;
      } else {
        result.error = "--render-scale expects auto or a scale from 0.75 to 1, got '" + text + "'";
        return result;
      }
    } else if (arg == "--window") {
      if (!value(text)) return result;
      if (!ParseSize(text, o.windowWidth, o.windowHeight)) {
        result.error = "--window expects WIDTHxHEIGHT between 64 and 16384, got '" + text + "'";
        return result;
      }
    } else if (arg == "--seed") {
      if (!value(text)) return result;
      std::uint64_t seed = 0;
      // Read as an unsigned 64-bit number, so a minus sign already fails in the parser and needs
      // no range test.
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
      // Written as a negated range so that "nan" is refused too: it fails every comparison,
      // whereas a test for "0 or less, or above 1" would let it through.
      if (!ParseFloat(text, o.frameTime) || !(o.frameTime > 0.0f && o.frameTime <= 1.0f)) {
        result.error = "--frame-time expects seconds in (0, 1], got '" + text + "'";
        return result;
      }
      // Set even when the value equals the default, since giving the option is what makes a window
      // step by it and not by the clock.
      o.fixedFrameTime = true;
    } else {
      result.error = "unknown option '" + arg + "'";
      return result;
    }
  }
  // A script or a screenshot is asked for the same picture every time.
  if (!o.script.empty() || !o.screenshot.empty()) o.fixedFrameTime = true;
  // Runs after the whole line is read, so the order of the options does not matter: "--levels 1-5"
  // may stand before or after "--report FILE".
  result.error = CheckCombinations(o);
  return result;
}

}  // namespace App
