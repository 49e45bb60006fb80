/*
 * Turns a range of levels into a report file by playing attempts one after another and summing
 * them up. Run settles the save folder and the range, asking CountLevels for the last level when
 * none was given, then hands both to Play. Play fills one LevelSummary per level, and ToJson or
 * ToCsv turns the finished list into text. The win figures are worked out from the stored attempts
 * on request, so they cannot drift from them. Errors travel back through the `error` and `status`
 * references, and Run prints them and returns the status to the shell.
 */
#include "app/bot/LevelReport.h"

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/Runner.h"
#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "game/level/LevelsManager.h"

namespace App::Bot {

int LevelSummary::CarelessWins() const {
  int wins = 0;
  for (const AttemptResult& attempt : careless) wins += attempt.won ? 1 : 0;
  return wins;
}

// The check for an empty list matters when no seeds were asked for: dividing by its size would
// give NaN, which JSON cannot hold.
float LevelSummary::CarelessWinRate() const {
  return careless.empty() ? 0.0f : static_cast<float>(CarelessWins()) / static_cast<float>(careless.size());
}

// Lost attempts are left out of both the sum and the divisor: wins of 10 s and 14 s beside three
// losses give 12 s.
float LevelSummary::CarelessWinTime() const {
  float total = 0.0f;
  int wins = 0;
  for (const AttemptResult& attempt : careless)
    if (attempt.won) {
      total += attempt.winTime;
      ++wins;
    }
  return wins ? total / static_cast<float>(wins) : 0.0f;
}

namespace {

// Attempts keep their saves and analytics out of the player's folder.
std::filesystem::path ScratchFolder() {
  // The process id keeps two reports running at once from sharing saves, or from deleting each
  // other's folder at the end.
  return std::filesystem::temp_directory_path() / ("rappel-report-" + std::to_string(::getpid()));
}

// Rounded in double, so that the JSON shows 0.7 rather than the float nearest to it.
double Round(float value, double step) {
  // Works with the whole number of steps per unit, since 100 is exact in a double and 0.01 is not.
  // With step 0.01, 12.3456 becomes 1234.56, then 1235, then 12.35.
  const double perUnit = std::round(1.0 / step);
  return std::round(static_cast<double>(value) * perUnit) / perUnit;
}

// A win and a loss carry different keys, so a reader of the JSON must look at "won" before asking
// for "winTime" or for "stoppedBy" and "floor".
nlohmann::json AttemptJson(const AttemptResult& attempt) {
  nlohmann::json json = {{"seed", attempt.seed}, {"won", attempt.won}};
  if (attempt.won) {
    json["winTime"] = Round(attempt.winTime, 0.01);
  } else {
    json["stoppedBy"] = attempt.stoppedBy;
    json["floor"] = attempt.floor;
  }
  return json;
}

std::string Describe(const AttemptResult& attempt) {
  if (attempt.won) {
    std::ostringstream text;
    text.precision(1);
    text << std::fixed << "won in " << attempt.winTime << " s";
    return text.str();
  }
  return "stopped by " + attempt.stoppedBy + " on floor " + std::to_string(attempt.floor);
}

}  // namespace

// Opens a session only to read the level sets from its container; it closes again when this
// returns. `count` is left untouched if the session cannot open.
bool LevelReport::CountLevels(const Options& base, int& count, std::string& error, int& status,
                              const Session::PrepareAssets& prepare) {
  Options options = base;
  options.headless = true;
  options.frames = 0;
  std::unique_ptr<Session> session = Session::Open(options, status, error, prepare);
  if (!session) return false;
  count = 0;
  if (auto* levels = session->Container().TryResolve<Level::LevelsManager>())
    for (const auto& set : levels->GetSettings().sets)
      count += set ? static_cast<int>(set->levels.size()) : 0;
  // A scene without a LevelsManager ends here too, as its count stays 0.
  if (count == 0) {
    error = "the scene has no levels to report on";
    status = kExitBadData;
    return false;
  }
  return true;
}

// A range with `from` above `to` plays nothing and still succeeds. On failure `levels` keeps the
// levels finished so far, without the one that was under way.
bool LevelReport::Play(const ReportOptions& options, std::vector<LevelSummary>& levels, std::string& error,
                       int& status, std::FILE* progress, const Session::PrepareAssets& prepare) {
  levels.clear();
  AttemptOptions attempt;
  attempt.base = options.base;
  for (int level = options.from; level <= options.to; ++level) {
    LevelSummary summary;
    summary.level = level;
    attempt.level = level;
    // One careful attempt with a fixed seed stands for the level; the careless ones below reuse
    // the same options, so both skill and seed have to be set again for each level.
    attempt.skill = BotSkill::Careful();
    attempt.seed = 1;
    if (!PlayAttempt(attempt, summary.careful, error, status, prepare)) return false;
    summary.set = summary.careful.set;
    summary.levelInSet = summary.careful.levelInSet;
    attempt.skill = BotSkill::Careless();
    // Seeds run from 1 on every level, so levels are compared over the same seeds and a single
    // attempt can be repeated from its recorded seed.
    for (int seed = 1; seed <= options.seeds; ++seed) {
      attempt.seed = static_cast<std::uint64_t>(seed);
      AttemptResult result;
      if (!PlayAttempt(attempt, result, error, status, prepare)) return false;
      summary.careless.push_back(result);
    }
    if (progress) {
      std::fprintf(progress, "level %d (%s #%d): careful %s; careless won %d of %zu\n", level,
                   summary.set.c_str(), summary.levelInSet, Describe(summary.careful).c_str(),
                   summary.CarelessWins(), summary.careless.size());
      // Flushed per level, so that progress shows at once even when the output is a pipe or a
      // file.
      std::fflush(progress);
    }
    // Comes after the progress line, because the move empties the summary.
    levels.push_back(std::move(summary));
  }
  return true;
}

std::string LevelReport::ToJson(const std::vector<LevelSummary>& levels, const ReportOptions& options) {
  nlohmann::json list = nlohmann::json::array();
  for (const LevelSummary& level : levels) {
    nlohmann::json careless = nlohmann::json::array();
    nlohmann::json stoppedBy = nlohmann::json::object();
    for (const AttemptResult& attempt : level.careless) {
      careless.push_back(AttemptJson(attempt));
      // The 0 is the count for a cause not met before, so two police losses and one helicopter
      // loss end as 2 and 1.
      if (!attempt.won) stoppedBy[attempt.stoppedBy] = stoppedBy.value(attempt.stoppedBy, 0) + 1;
    }
    list.push_back({{"level", level.level},
                    {"set", level.set},
                    {"levelInSet", level.levelInSet},
                    {"careful", AttemptJson(level.careful)},
                    {"carelessWinRate", Round(level.CarelessWinRate(), 0.001)},
                    {"carelessWinTime", Round(level.CarelessWinTime(), 0.01)},
                    {"carelessStoppedBy", stoppedBy},
                    {"careless", careless}});
  }
  const nlohmann::json report = {{"levels", list},
                                 {"careful", BotSkill::Careful().name},
                                 {"careless", BotSkill::Careless().name},
                                 {"seeds", options.seeds}};
  return report.dump(1) + "\n";
}

// Each row has the same columns whatever the outcome: a careful loss writes 0 as its time and a
// careful win writes 0 as its floor, so carefulWon has to be read first.
std::string LevelReport::ToCsv(const std::vector<LevelSummary>& levels) {
  std::ostringstream csv;
  csv << "level,set,levelInSet,carefulWon,carefulWinTime,carefulStoppedBy,carefulFloor,carelessWinRate,"
         "carelessWinTime\n";
  for (const LevelSummary& level : levels) {
    const AttemptResult& careful = level.careful;
    csv << level.level << ',' << level.set << ',' << level.levelInSet << ',' << (careful.won ? 1 : 0) << ','
        << (careful.won ? Round(careful.winTime, 0.01) : 0.0) << ',' << careful.stoppedBy << ','
        << (careful.won ? 0 : careful.floor) << ',' << Round(level.CarelessWinRate(), 0.001) << ','
        << Round(level.CarelessWinTime(), 0.01) << '\n';
  }
  return csv.str();
}

int LevelReport::Run(const Options& options) {
  Engine::Log::SetInfoEnabled(false);
  ReportOptions report;
  report.base = options;
  report.seeds = options.seeds;
  const std::filesystem::path scratch = ScratchFolder();
  // A save folder named by the user is kept; just the scratch folder is removed below.
  if (report.base.saveDir.empty()) report.base.saveDir = scratch.string();
  int status = kExitOk;
  std::string error;
  if (options.levelsFrom > 0) {
    report.from = options.levelsFrom;
    report.to = options.levelsTo;
  } else if (!CountLevels(report.base, report.to, error, status)) {
    std::fprintf(stderr, "rappel: %s\n", error.c_str());
    return status;
  }
  std::vector<LevelSummary> levels;
  const bool played = Play(report, levels, error, status, stdout);
  // Cleaning up comes before the result is looked at, so a failed run leaves no scratch folder
  // either. The error code overload keeps a failed removal from throwing.
  std::error_code ignored;
  std::filesystem::remove_all(scratch, ignored);
  if (!played) {
    std::fprintf(stderr, "rappel: %s\n", error.c_str());
    return status;
  }
  const bool csv = std::filesystem::path(options.report).extension() == ".csv";
  std::ofstream file(options.report, std::ios::binary | std::ios::trunc);
  file << (csv ? ToCsv(levels) : ToJson(levels, report));
  // Closing flushes what is still buffered, so a full disk shows in the stream's state tested
  // next, as does a file that could not be opened.
  file.close();
  if (!file) {
    std::fprintf(stderr, "rappel: could not write the report %s\n", options.report.c_str());
    return kExitFailure;
  }
  return kExitOk;
}

}  // namespace App::Bot
