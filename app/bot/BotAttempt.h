#pragma once
// One attempt of the level bot at one level, from the menu to its outcome, in a headless
// session of its own: what the level report is made of, and what the proof of the shipped
// levels runs. Each attempt is its own run, so any of them can be watched again with
//   rappel --bot --level N --seed S --bot-skill K
#include <cstdint>
#include <string>

#include "app/Options.h"
#include "app/Session.h"
#include "app/bot/BotSkill.h"

namespace App::Bot {

struct AttemptResult {
  int level = 0;
  std::string skill;
  std::uint64_t seed = 0;
  bool won = false;
  // Seconds from the start of the descent to the finish (wins only).
  float winTime = 0.0f;
  // What stopped the bot: "Police", "Helicopter" or "Conditioner" (the run's loss record),
  // "Timeout" when neither a win nor a loss came in time; empty for a win.
  std::string stoppedBy;
  // The floor it happened on (1 is the lowest; 0 outside every floor).
  int floor = 0;
  long frames = 0;
  // The set the level belongs to (its asset path) and the level's place in it, from 1.
  std::string set;
  int levelInSet = 0;
};

// Watches a running session frame by frame for the outcome of its attempt: the win (and how
// long the descent took), or the loss and what caused it, or no progress in time. Reads the
// game's state and its loss record; changes nothing.
class AttemptWatch {
 public:
  AttemptWatch(Session& session, float timeLimit, float stuckLimit);
  // After every frame; true once the attempt is decided (result() then holds the outcome).
  bool Update();
  const AttemptResult& Result() const { return _result; }

 private:
  Session& _session;
  AttemptResult _result;
  float _timeLimit;
  float _stuckLimit;
  double _descentStart = -1.0;  // game time of the first frame of the descent
  float _lowest = 1e9f;         // the lowest the robber has been, and when
  double _lowestAt = 0.0;
};

struct AttemptOptions {
  Options base;  // assets, save folder, frame time; headless is forced
  int level = 1;
  BotSkill skill;
  std::uint64_t seed = 1;
  // Seconds of game time before the attempt counts as stuck ("Timeout"): in all, and without
  // the robber getting any lower.
  float timeLimit = 150.0f;
  float stuckLimit = 30.0f;
};

// Plays the attempt. False, with `error` (and the exit status the executable would give),
// when the session cannot open: bad data, a scene without a robber.
bool PlayAttempt(const AttemptOptions& options, AttemptResult& result, std::string& error, int& status,
                 const Session::PrepareAssets& prepare = {});

}  // namespace App::Bot
