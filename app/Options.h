#pragma once
// The desktop options of the rappel executable. The game itself is configured by authored
// data only; these choose where things live and how the run is driven.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/bot/BotSkill.h"

namespace App {

struct Options {
  std::string saveDir;    // empty: the per-user folder
  std::string assetsDir;  // empty: the source tree's assets/
  std::string scene;      // scene asset to open; empty: the game's own choice
  int windowWidth = 540;  // points
  int windowHeight = 960;
  bool fullscreen = false;
  std::optional<std::uint64_t> seed;
  bool headless = false;
  long frames = -1;                // stop after this many frames; -1 = until quit
  float frameTime = 1.0f / 60.0f;  // seconds; fixed frame time of headless runs
  // Windowed runs step by frameTime too, so the same command plays (and draws) the same run
  // however fast the machine is: set by --frame-time, --script or --screenshot (and by the
  // benchmarks). Without it a window follows the wall clock, as a player's game does.
  bool fixedFrameTime = false;
  std::string screenshot;  // PNG of the last frame
  std::string script;      // scripted input
  std::string record;      // input recording to write
  std::string replay;      // input recording to play back
  std::string font;        // UI font file; empty: assets/fonts/DejaVuSans-Bold.ttf
  std::string lang;        // language code to show (assets/strings/<code>.json); empty:
                           // the saved choice, else the system's preferred languages
  bool bot = false;        // the level bot plays
  Bot::BotSkill botSkill;  // how well it plays
  bool botSkillGiven = false;
  int level = 0;       // open this level; 0: the saved one
  int gameSpeed = 0;   // percent of normal time for this run (100, 85 or 70); 0: the saved option
  int levelsFrom = 0;  // the report's levels, first and last; 0: every level
  int levelsTo = 0;
  std::string report;  // level report to write (JSON, or CSV by its extension)
  int seeds = 40;      // careless attempts per level in the report
  bool seedsGiven = false;
  int jobs = 0;  // processes the report plays on; 0: one per core
  bool jobsGiven = false;
  bool watch = false;  // reload the open level when its files change
  // --render-scale S: the 3D scene drawn at S (kMinRenderScale to 1) of the window's pixels
  // for the whole run. --render-scale auto: the scale follows the frame times even where a
  // run would keep it at 1 (a fixed-step run: the benchmarks).
  std::optional<float> renderScale;
  bool renderScaleAuto = false;
  bool help = false;

  // A run someone other than the player plays (the bot, a script, a recording), or one opened
  // at a level by number: a designer's or a demo's, which keeps its own save.
  bool IsDesignerRun() const { return bot || level > 0 || !script.empty() || !replay.empty(); }
  // Whether the render scale follows the frame times: a player's window, whose frames follow
  // the wall clock. Runs that must draw the same picture every time (fixed frame times,
  // scripts, screenshots, the designer's runs) keep scale 1 unless told.
  bool AdaptsRenderScale() const {
    if (renderScaleAuto) return true;
    return !renderScale && !headless && !fixedFrameTime && !IsDesignerRun();
  }
};

// The highest level a report may name: far beyond any real report (a report of that many
// levels plays for days), and far enough below the int's end that no level count overflows.
inline constexpr int kMaxReportLevel = 100000;
inline constexpr int kMaxReportJobs = 256;

struct ParseResult {
  Options options;
  std::string error;  // empty when the command line was understood
};

ParseResult ParseOptions(const std::vector<std::string>& arguments);
std::string Usage();

}  // namespace App
