/*
 * Compares a written report with the level list as it is now. PlayOrder lays the sets out as a
 * flat list of levels; Check indexes the report's rows by level number, walks that list and adds a
 * line of text for each mismatch. Neither keeps state between calls.
 */
#include "app/bot/ReportStaleness.h"

#include <map>

#include "app/bot/LevelFingerprint.h"

namespace App::Bot {

std::vector<std::pair<std::string, int>> ReportStaleness::PlayOrder(Engine::Assets::AssetDatabase& database,
                                                                    int count) {
  const nlohmann::json& list = database.LoadJson("settings/levels");
  const nlohmann::json& sets = list.at("sets");
  const std::size_t skip = list.value("skipSets", 0);
  std::vector<std::pair<std::string, int>> order;
  for (std::size_t set = 0; static_cast<int>(order.size()) < count && !sets.empty();) {
    const std::string path = sets.at(set).get<std::string>();
    const int length = static_cast<int>(database.LoadJson(path).at("levels").size());
    // A set without levels would add nothing, and the loop could go round forever. Stopping here
    // can return fewer than `count` entries.
    if (length == 0) break;
    for (int index = 0; index < length && static_cast<int>(order.size()) < count; ++index)
      order.emplace_back(path, index);
    // With three sets and a skip of 1 the sets run 0, 1, 2, 1, 2 and so on.
    set = set + 1 < sets.size() ? set + 1 : skip;
  }
  return order;
}

std::vector<std::string> ReportStaleness::Check(Engine::Assets::AssetDatabase& database,
                                                const nlohmann::json& report, int levels) {
  std::vector<std::string> problems;
  std::map<int, const nlohmann::json*> rows;
  // The map points into `report` instead of copying its rows. Of two rows for one level the later
  // wins.
  for (const nlohmann::json& row : report.at("levels")) rows[row.at("level").get<int>()] = &row;
  LevelFingerprint fingerprint(database);
  const std::string play = fingerprint.Play();
  bool playChanged = false;
  const auto order = PlayOrder(database, levels);
  for (int level = 1; level <= static_cast<int>(order.size()); ++level) {
    const auto& [set, index] = order[static_cast<std::size_t>(level - 1)];
    // Indices count from 0 but the report's levelInSet from 1, so index 0 reads "#1".
    const std::string place = set + " #" + std::to_string(index + 1);
    const auto found = rows.find(level);
    if (found == rows.end()) {
      problems.push_back("level " + std::to_string(level) + " (" + place + ") is not in the report");
      continue;
    }
    const nlohmann::json& row = *found->second;
    const std::string reported = row.value("set", "") + " #" + std::to_string(row.value("levelInSet", 0));
    if (reported != place) {
      problems.push_back("level " + std::to_string(level) + " is " + place + " now; the report played " +
                         reported);
      // The row describes another level, so comparing its hashes would just repeat the problem.
      continue;
    }
    if (row.value("levelHash", "") != fingerprint.Level(set, index))
      problems.push_back("level " + std::to_string(level) + " (" + place + "): its data changed");
    // Gathered into one flag, since a change in tuning would otherwise add the same line for every
    // level.
    playChanged = playChanged || row.value("playHash", "") != play;
  }
  if (playChanged)
    problems.push_back(
        "what plays the levels changed (the robber's or the hazards' tuning, or the bot's skills)");
  return problems;
}

}  // namespace App::Bot
