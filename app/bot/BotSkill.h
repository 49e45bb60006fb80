#pragma once
// How well the level bot plays: how late it reacts, how precisely it steers and how much room
// it leaves. A careful player is the yardstick that every shipped level must pass; a careless
// one, played over many seeds, measures how hard a level feels.
#include <string>
#include <string_view>

namespace App::Bot {

struct BotSkill {
  std::string name = "careful";
  // Seconds between two looks at the screen: the bot acts on a plan made at its last look and
  // only sees what changed since then at the next one.
  float reactionTime = 0.1f;
  // Standard deviation of where the steering lands, world units (a finger is not a ruler).
  float aimNoise = 0.0f;
  // Room kept between the robber and anything that catches or stops him, world units.
  float margin = 0.15f;
  // Seconds of descent the bot thinks ahead: a plan that meets trouble within them is never
  // taken (trouble a little later only counts against it).
  float lookahead = 1.6f;
  // Worth of taking loot and of kicking an officer, in world units of descent saved; the
  // careless player grabs what he sees.
  float lootValue = 3.0f;
  float kickValue = 3.0f;
  // Seconds the bot hangs without getting any lower before it moves on whatever it sees.
  float patience = 10.0f;

  static BotSkill Careful();
  static BotSkill Careless();
  // "careful", "careless", or "REACTION,NOISE" (seconds, world units) on the careful base.
  // False with `error` set for anything else.
  static bool Parse(std::string_view text, BotSkill& skill, std::string& error);
};

}  // namespace App::Bot
