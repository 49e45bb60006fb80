/*
 * Plays a range of levels with both bot skills and writes the results as JSON or CSV. Run settles
 * the range, asking CountLevels when none is given, and passes it to Play. Play lays the attempts
 * out in one flat list, has AttemptProcesses play them, and cuts the results into a summary per
 * level with its fingerprints. That cutting, like the progress lines, relies on each level taking
 * the same number of neighbouring slots with the careful attempt first. ToJson or ToCsv then turns
 * the summaries into the file's text.
 */
#include "app/bot/LevelReport.h"

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/Runner.h"
#include "app/bot/AttemptProcesses.h"
#include "app/bot/LevelFingerprint.h"
#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "game/level/LevelsManager.h"

namespace App::Bot {

int LevelSummary::CarelessWins() const {
  int wins = 0;
  for (const AttemptResult& attempt : careless) wins += attempt.won ? 1 : 0;
  return wins;
}

float LevelSummary::CarelessWinRate() const {
  return careless.empty() ? 0.0f : static_cast<float>(CarelessWins()) / static_cast<float>(careless.size());
}

// The mean over won attempts only: wins in 10 s and 14 s beside one loss give 12, not 8. Without a
// win it is 0, which means no time rather than a fast one.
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
  // The process id keeps two reports running at once out of each other's folder.
  return std::filesystem::temp_directory_path() / ("rappel-report-" + std::to_string(::getpid()));
}

// Rounded in double, so that the JSON shows 0.7 rather than the float nearest to it.
double Round(float value, double step) {
  // Dividing by a whole number lands on the double nearest the decimal, which multiplying by the
  // step may miss. With step 0.01, 12.3456 becomes 1234.56, then 1235, then 12.35.
  const double perUnit = std::round(1.0 / step);
  return std::round(static_cast<double>(value) * perUnit) / perUnit;
}

// A win carries winTime and a loss carries stoppedBy and floor, so a reader has to check won
// before reaching for the others.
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

bool LevelReport::CountLevels(const Options& base, int& count, std::string& error, int& status,
                              const Session::PrepareAssets& prepare) {
  Options options = base;
  options.headless = true;
  // The session is opened only to read its level settings, so no frames are asked for.
  options.frames = 0;
  std::unique_ptr<Session> session = Session::Open(options, status, error, prepare);
  if (!session) return false;
  count = 0;
  if (auto* levels = session->Container().TryResolve<Level::LevelsManager>()) {
    const auto& settings = levels->GetSettings();
    for (const auto& set : settings.sets) count += set ? static_cast<int>(set->levels.size()) : 0;
    const auto skip = static_cast<std::size_t>(settings.skipSets);
    // The set at skipSets counts a second time: sets of 10 and 20 levels with skipSets 1 give 30 +
    // 20 = 50. A null set adds nothing.
    if (count > 0 && skip < settings.sets.size() && settings.sets[skip])
      count += static_cast<int>(settings.sets[skip]->levels.size());
  }
  // Also reached when the container has no LevelsManager, since count is still 0 then.
  if (count == 0) {
    error = "the scene has no levels to report on";
    status = kExitBadData;
    return false;
  }
  return true;
}

// Use levels only when this returns true: a failure while fingerprinting leaves the summaries made
// before it in the list.
bool LevelReport::Play(const ReportOptions& options, std::vector<LevelSummary>& levels, std::string& error,
                       int& status, std::FILE* progress, const Session::PrepareAssets& prepare) {
  levels.clear();
  // Per level: the careful attempt, then the careless ones, seed 1 up.
  const int perLevel = 1 + options.seeds;
  std::vector<AttemptOptions> attempts;
  for (int level = options.from; level <= options.to; ++level)
    for (int k = 0; k < perLevel; ++k) {
      AttemptOptions attempt;
      attempt.base = options.base;
      attempt.level = level;
      attempt.skill = k == 0 ? BotSkill::Careful() : BotSkill::Careless();
      // The careful attempt and the first careless one share seed 1; the remaining careless
      // attempts take 2, 3 and so on.
      attempt.seed = static_cast<std::uint64_t>(k == 0 ? 1 : k);
      attempts.push_back(std::move(attempt));
    }
  const auto count = static_cast<std::size_t>(options.to - options.from + 1);
  std::vector<int> unfinished(count, perLevel);
  std::vector<AttemptResult> results;
  std::size_t printed = 0;
  // Attempts may finish in any order. With 4 slots per level, index 9 belongs to the third level
  // (9 / 4 = 2); if that level completes first, its line waits until the two before it are
  // complete, and the loop then prints all that are due. Needs one call per attempt, made once its
  // result is stored.
  auto finished = [&](std::size_t index) {
    --unfinished[index / static_cast<std::size_t>(perLevel)];
    // Levels are told in order, each once all its attempts are in.
    for (; progress && printed < count && unfinished[printed] == 0; ++printed) {
      const AttemptResult& careful = results[printed * static_cast<std::size_t>(perLevel)];
      int wins = 0;
      for (int k = 1; k < perLevel; ++k)
        wins +=
            results[printed * static_cast<std::size_t>(perLevel) + static_cast<std::size_t>(k)].won ? 1 : 0;
      std::fprintf(progress, "level %d (%s #%d): careful %s; careless won %d of %d\n", careful.level,
                   careful.set.c_str(), careful.levelInSet, Describe(careful).c_str(), wins, options.seeds);
      std::fflush(progress);
    }
  };
  if (!AttemptProcesses::PlayAll(attempts, options.jobs, results, error, status, finished, prepare))
    return false;

  const std::filesystem::path assetsRoot =
      options.base.assetsDir.empty() ? RAPPEL_SOURCE_ASSETS : options.base.assetsDir;
  Engine::Assets::AssetDatabase database(assetsRoot);
  LevelFingerprint fingerprint(database);
  try {
    if (prepare) prepare(database);  // the levels the attempts played, where a caller gave its own
    // Hashed once, as the tuning and skills are the same for every level, but only after prepare
    // has had its turn at the database.
    const std::string playHash = fingerprint.Play();
    for (std::size_t i = 0; i < count; ++i) {
      LevelSummary summary;
      auto first = results.begin() + static_cast<std::ptrdiff_t>(i * static_cast<std::size_t>(perLevel));
      summary.careful = *first;
      // Takes the slots after the careful one, up to the next level's first. With no seeds the
      // range is empty and the careless figures come out as 0.
      summary.careless.assign(first + 1, first + perLevel);
      summary.level = summary.careful.level;
      summary.set = summary.careful.set;
      summary.levelInSet = summary.careful.levelInSet;
      // levelInSet counts from 1, while Level takes an index from 0.
      summary.levelHash = fingerprint.Level(summary.set, summary.levelInSet - 1);
      summary.playHash = playHash;
      levels.push_back(std::move(summary));
    }
  } catch (const std::exception& e) {
    error = std::string("cannot fingerprint the levels played: ") + e.what();
    status = kExitBadData;
    return false;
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
      // The default of 0 starts the tally at a hazard's first loss, so only hazards that stopped
      // an attempt appear.
      if (!attempt.won) stoppedBy[attempt.stoppedBy] = stoppedBy.value(attempt.stoppedBy, 0) + 1;
    }
    // Every inner pair begins with a string, so nlohmann::json reads the outer braces as an
    // object, not as an array of arrays.
    list.push_back({{"level", level.level},
                    {"set", level.set},
                    {"levelInSet", level.levelInSet},
                    {"levelHash", level.levelHash},
                    {"playHash", level.playHash},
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

std::string LevelReport::ToCsv(const std::vector<LevelSummary>& levels) {
  std::ostringstream csv;
  csv << "level,set,levelInSet,carefulWon,carefulWinTime,carefulStoppedBy,carefulFloor,carelessWinRate,"
         "carelessWinTime\n";
  for (const LevelSummary& level : levels) {
    const AttemptResult& careful = level.careful;
    // Values must follow the header's column order. A lost careful run shows time 0 and a won one
    // floor 0, so carefulWon tells which of them counts.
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
  report.jobs = options.jobs > 0 ? options.jobs : AttemptProcesses::AvailableCores();
  const std::filesystem::path scratch = ScratchFolder();
  // A save folder given by the caller is kept as it is; only the scratch folder is removed further
  // down.
  if (report.base.saveDir.empty()) report.base.saveDir = scratch.string();
  int status = kExitOk;
  std::string error;
  // Levels count from 1, so 0 means no range was given; from then keeps its default and
  // CountLevels fills in to.
  if (options.levelsFrom > 0) {
    report.from = options.levelsFrom;
    report.to = options.levelsTo;
  } else if (!CountLevels(report.base, report.to, error, status)) {
    std::fprintf(stderr, "rappel: %s\n", error.c_str());
    return status;
  }
  std::vector<LevelSummary> levels;
  const bool played = Play(report, levels, error, status, stdout);
  std::error_code ignored;
  // Comes before the check of played so that a failed run is cleared up too. With an error code
  // the call reports trouble there instead of throwing, and a folder that was never made is no
  // error.
  std::filesystem::remove_all(scratch, ignored);
  if (!played) {
    std::fprintf(stderr, "rappel: %s\n", error.c_str());
    return status;
  }
  // The match is exact and case-sensitive; any other extension gets JSON.
  const bool csv = std::filesystem::path(options.report).extension() == ".csv";
  std::ofstream file(options.report, std::ios::binary | std::ios::trunc);
  file << (csv ? ToCsv(levels) : ToJson(levels, report));
  // Closed before the test because buffered text may reach the disk only now. The stream keeps
  // earlier failures, so one check covers opening, writing and closing.
  file.close();
  if (!file) {
    std::fprintf(stderr, "rappel: could not write the report %s\n", options.report.c_str());
    return kExitFailure;
  }
  return kExitOk;
}

}  // namespace App::Bot
