#pragma once
// Small level lists of the tests' own, put into a session's asset database before its scene
// loads: one set, played in order, on the shipped brick building.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Session.h"
#include "engine/assets/AssetDatabase.h"

namespace E2eTest {

// `levels`: level records as the set file holds them ({ "floors": 6, "obstacles": [...] }).
inline App::Session::PrepareAssets UseLevels(std::vector<nlohmann::json> levels,
                                             const std::string& setPath = "levels/e2e") {
  return [levels = std::move(levels), setPath](Engine::Assets::AssetDatabase& database) {
    nlohmann::json set = {{"building", "levels/buildings/brick"}, {"levels", levels}};
    database.SetJson(setPath, std::move(set));
    database.SetJson("settings/levels", {{"skipSets", 0}, {"sets", {setPath}}});
  };
}

}  // namespace E2eTest
