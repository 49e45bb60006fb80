/*
 * Gathers everything a fingerprint covers into one JSON document and hashes its text. Level copies
 * a level's record and folds the documents it names into the copy, while Play collects the tuning
 * files and the two skills. Both end in Hash, so equal dumped text gives equal fingerprints.
 */
#include "app/bot/LevelFingerprint.h"

#include <cstdint>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "app/bot/BotSkill.h"

namespace App::Bot {

namespace {

// The files whose numbers decide how an attempt goes, apart from the level itself.
constexpr const char* kPlayTuning[] = {
    "prefabs/robber/robber",         "animators/robber/logic",        "prefabs/police/police",
    "animators/police/police",       "prefabs/helicopter/helicopter", "animators/helicopter/helicopter",
    "settings/helicopter/spotlight", "settings/obstacles/obstacles",
};

nlohmann::json SkillJson(const BotSkill& skill) {
  return {{"name", skill.name},           {"reactionTime", skill.reactionTime},
          {"aimNoise", skill.aimNoise},   {"margin", skill.margin},
          {"lookahead", skill.lookahead}, {"lootValue", skill.lootValue},
          {"kickValue", skill.kickValue}, {"patience", skill.patience}};
}

}  // namespace

std::string LevelFingerprint::Hash(std::string_view bytes) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : bytes) {
    // Through unsigned char: a negative char would sign-extend and flip the hash's upper bits too.
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  // Sixteen digits and the terminator; the format pads a small hash with leading zeros.
  char text[17];
  std::snprintf(text, sizeof(text), "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

std::string LevelFingerprint::Level(std::string_view set, int index) {
  const nlohmann::json& setJson = _database.LoadJson(set);
  // A copy, so the folding below leaves the database's document as it was. A negative index
  // becomes a huge one, and at throws.
  nlohmann::json level = setJson.at("levels").at(static_cast<std::size_t>(index));
  if (!level.contains("building") && setJson.contains("building")) level["building"] = setJson["building"];
  if (level.contains("building")) {
    const std::string style = level["building"].get<std::string>();
    // The path stays beside the contents, so switching to another style with equal contents still
    // changes the hash.
    level["building"] = nlohmann::json{{"path", style}, {"style", _database.LoadJson(style)}};
  }
  if (level.contains("obstacles"))
    for (nlohmann::json& record : level["obstacles"])
      if (record.contains("info")) {
        const std::string layout = record["info"].get<std::string>();
        record["info"] = nlohmann::json{{"path", layout}, {"layout", _database.LoadJson(layout)}};
      }
  return Hash(level.dump());
}

std::string LevelFingerprint::Play() {
  nlohmann::json play = {{"careful", SkillJson(BotSkill::Careful())},
                         {"careless", SkillJson(BotSkill::Careless())}};
  for (const char* path : kPlayTuning) play["files"][path] = _database.LoadJson(path);
  return Hash(play.dump());
}

}  // namespace App::Bot
