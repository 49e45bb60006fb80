#pragma once
// Fingerprints of what a level report measured, so that a report made before its levels or
// its players changed is noticed: a level's own data (its record in the set, with the floor
// layouts and the building style it names read in), and what plays every level (the robber's
// and the hazards' tuning, both bot skills). Each is 16 hex digits of a 64-bit FNV-1a over
// the documents' compact JSON, whose object keys come sorted, so reformatting a file or
// reordering its keys changes nothing, and any changed value changes the fingerprint.
#include <string>
#include <string_view>

#include "engine/assets/AssetDatabase.h"

namespace App::Bot {

class LevelFingerprint {
 public:
  explicit LevelFingerprint(Engine::Assets::AssetDatabase& database) : _database(database) {}

  // The level at `index` (from 0) of the set at asset path `set`. Throws (AssetError,
  // nlohmann::json's errors, std::out_of_range) when the data cannot be read.
  std::string Level(std::string_view set, int index);
  // The robber's and the hazards' tuning and the bot's skills.
  std::string Play();

  static std::string Hash(std::string_view bytes);

 private:
  Engine::Assets::AssetDatabase& _database;
};

}  // namespace App::Bot
