#pragma once
// The level report: every level of a range played by the bot, once carefully and over many
// seeds carelessly, each attempt a fresh headless run. Per level it tells whether the careful
// bot won, how long that took, what stopped it and where, and how often the careless bot won:
// the proof that a level can be won and a measure of how hard it is.
//
//   rappel --report docs/level-report.json --levels 1-80 [--seeds 40] [--jobs N]
//
// Every attempt is a process of its own, up to N at once (default: one per core), so the
// report is the same for any N. Written as JSON (one record per level, every attempt listed,
// and the fingerprints of the level's data and of what plays it, so a stale report is
// noticed) or, for a file ending in ".csv", one line per level. scripts/difficulty.py draws
// the curve from the JSON.
#include <cstdio>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/Session.h"
#include "app/bot/BotAttempt.h"

namespace App::Bot {

struct LevelSummary {
  int level = 0;
  std::string set;  // asset path of the level's set
  int levelInSet = 0;
  std::string levelHash;  // LevelFingerprint::Level of the level played
  std::string playHash;   // LevelFingerprint::Play
  AttemptResult careful;
  std::vector<AttemptResult> careless;

  int CarelessWins() const;
  float CarelessWinRate() const;
  // Mean seconds of the careless wins; 0 without any.
  float CarelessWinTime() const;
};

struct ReportOptions {
  Options base;  // assets and frame time of every attempt
  int from = 1;  // levels, both ends included
  int to = 1;
  int seeds = 40;  // careless attempts per level
  int jobs = 1;    // attempts played at once, each in a process of its own
};

class LevelReport {
 public:
  // Plays every attempt. Prints a line per level to `progress` when given. False, with
  // `error` and the exit status, when an attempt cannot start.
  static bool Play(const ReportOptions& options, std::vector<LevelSummary>& levels, std::string& error,
                   int& status, std::FILE* progress = nullptr, const Session::PrepareAssets& prepare = {});
  // The report's default range, levels 1 to `count`: one pass through every set and the first
  // set of the second pass (where play resumes, at skipSets), so the curve a player meets
  // after the last set is measured too.
  static bool CountLevels(const Options& base, int& count, std::string& error, int& status,
                          const Session::PrepareAssets& prepare = {});

  static std::string ToJson(const std::vector<LevelSummary>& levels, const ReportOptions& options);
  static std::string ToCsv(const std::vector<LevelSummary>& levels);

  // The executable's --report: plays, writes the file, returns the exit status.
  static int Run(const Options& options);
};

}  // namespace App::Bot
