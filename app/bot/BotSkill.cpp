/*
 * Supplies the two named skill presets and turns command-line text into a skill. A custom pair
 * changes the name, reaction time and aim noise of the careful preset and keeps the rest.
 */
#include "app/bot/BotSkill.h"

#include <cmath>
#include <cstdlib>

namespace App::Bot {

BotSkill BotSkill::Careful() { return BotSkill{}; }

BotSkill BotSkill::Careless() {
  BotSkill skill;
  skill.name = "careless";
  skill.reactionTime = 0.3f;
  skill.aimNoise = 0.3f;
  skill.margin = 0.0f;
  skill.lookahead = 1.0f;
  skill.lootValue = 5.0f;
  skill.kickValue = 5.0f;
  skill.patience = 3.0f;
  return skill;
}

namespace {

// Copies the text because strtof needs a terminating null, which a view need not have. The whole
// text must be consumed, so "0.2x" fails, as do empty text, infinity and NaN.
bool ParseNumber(std::string_view text, float& out) {
  const std::string copy(text);
  char* end = nullptr;
  out = std::strtof(copy.c_str(), &end);
  return !copy.empty() && end == copy.c_str() + copy.size() && std::isfinite(out);
}

}  // namespace

bool BotSkill::Parse(std::string_view text, BotSkill& skill, std::string& error) {
  if (text == "careful") {
    skill = Careful();
    return true;
  }
  if (text == "careless") {
    skill = Careless();
    return true;
  }
  const std::size_t comma = text.find(',');
  float reaction = 0.0f;
  float noise = 0.0f;
  // The missing comma is tested first, since the later checks split around it. On failure the
  // caller's skill is left untouched.
  if (comma == std::string_view::npos || !ParseNumber(text.substr(0, comma), reaction) ||
      !ParseNumber(text.substr(comma + 1), noise) || reaction < 1.0f / 60.0f || reaction > 2.0f ||
      noise < 0.0f || noise > 5.0f) {
    error =
        "--bot-skill expects careful, careless or REACTION,NOISE (seconds in [0.017, 2], world units in [0, "
        "5]), "
        "got '" +
        std::string(text) + "'";
    return false;
  }
  skill = Careful();
  skill.name = std::string(text);
  skill.reactionTime = reaction;
  skill.aimNoise = noise;
  return true;
}

}  // namespace App::Bot
