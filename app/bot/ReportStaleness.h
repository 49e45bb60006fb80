#pragma once
// Whether a level report still describes the levels that ship: every level of its range is
// where the level list puts it now, its data has the fingerprint the report recorded, and
// what plays the levels (LevelFingerprint::Play) is unchanged. What the game's code does is
// not fingerprinted: a change there is remade by hand, with the same one command.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/AssetDatabase.h"

namespace App::Bot {

class ReportStaleness {
 public:
  // The one command that remakes the committed report (docs/level-report.json).
  static constexpr const char* kRemake = "python3 scripts/difficulty.py --play";

  // One line per problem, naming the level; empty when the report is up to date. The report
  // must cover levels 1 to `levels` (LevelReport::CountLevels's default range).
  static std::vector<std::string> Check(Engine::Assets::AssetDatabase& database, const nlohmann::json& report,
                                        int levels);
  // Levels 1 to `count`, each as (set path, index in the set from 0), in the order the game
  // plays them: every set once, then round from skipSets.
  static std::vector<std::pair<std::string, int>> PlayOrder(Engine::Assets::AssetDatabase& database,
                                                            int count);
};

}  // namespace App::Bot
