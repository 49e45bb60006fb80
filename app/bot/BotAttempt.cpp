/*
 * Plays one level with the bot in a headless session and reduces the run to an AttemptResult.
 * PlayAttempt opens the session and, after each step that keeps it running, lets AttemptWatch read
 * the top game state, the robber's animator and his height. The watch ends the loop at the first
 * win, loss or timeout, and its result is copied out before the session finishes.
 */
#include "app/bot/BotAttempt.h"

#include "app/bot/LevelBot.h"
#include "engine/animation/Animator.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/Time.h"
#include "engine/di/Container.h"
#include "game/character/controller/CharacterController.h"
#include "game/flow/AState.h"
#include "game/flow/GameStatesManager.h"
#include "game/level/LevelsManager.h"
#include "game/level/building/BuildingBuilder.h"
#include "game/run/EnvironmentController.h"

namespace App::Bot {

namespace {

// Falls back to a label counted from one when the index is out of range, the entry is not a string
// or reading the settings throws: index 2 becomes "set 3".
std::string SetPath(Session& session, int setIndex) {
  try {
    const nlohmann::json& levels = session.Database().LoadJson("settings/levels");
    const nlohmann::json& sets = levels.at("sets");
    if (setIndex >= 0 && setIndex < static_cast<int>(sets.size()) && sets[setIndex].is_string())
      return sets[setIndex].get<std::string>();
  } catch (const std::exception&) {
  }
  return "set " + std::to_string(setIndex + 1);
}

}  // namespace

AttemptWatch::AttemptWatch(Session& session, float timeLimit, float stuckLimit)
    : _session(session), _timeLimit(timeLimit), _stuckLimit(stuckLimit) {
  if (auto* levels = session.Container().TryResolve<Level::LevelsManager>()) {
    _result.level = levels->Level();
    _result.set = SetPath(session, levels->SetIndex());
    _result.levelInSet = levels->LevelIndex() + 1;
  }
}

bool AttemptWatch::Update() {
  Engine::Di::Container& container = _session.Container();
  auto* character = container.TryResolve<Gameplay::Character::CharacterController>();
  ++_result.frames;
  const double now = Engine::Time::FrameTime();
  // Latched on the first frame the animator's layer 0 is in "Move"; the negative start value means
  // the descent has not been seen yet.
  if (_descentStart < 0.0 && character) {
    const auto* logic = character->GetNode().Get<Engine::Animator>();
    if (logic && logic->GetCurrentStateInfo(0).IsName("Move")) _descentStart = now;
  }
  const Managers::GameStatesManager* manager = Managers::GameStatesManager::Instance();
  const States::AState* top = manager ? manager->TopState() : nullptr;
  // The win is tested before the loss and the limits, so finishing on the very frame a limit runs
  // out still counts as a win.
  if (top && top->Name() == States::State::Complete) {
    _result.won = true;
    _result.winTime = _descentStart < 0.0 ? 0.0f : static_cast<float>(now - _descentStart);
    return true;
  }
  if (top && top->Name() == States::State::GameOver) {
    const auto* environment = container.TryResolve<Controllers::EnvironmentController>();
    const auto* lose = environment ? environment->Lose() : nullptr;
    _result.stoppedBy = lose ? lose->Obstacle : "Unknown";
    _result.floor = lose ? lose->Floor : 0;
    return true;
  }
  // A drop counts as progress once it passes 0.05 below the recorded low. From 10.00, reaching
  // 9.97 leaves the stuck clock running, while 9.94 restarts it. Small drops still add up, because
  // the low stays put until then.
  if (character)
    if (const float y = character->Position().y; y < _lowest - 0.05f) {
      _lowest = y;
      _lowestAt = now;
    }
  // Once the descent has begun, the time limit runs from its start, so time spent before it is not
  // charged. The stuck limit has no such allowance: it runs from the last progress, or from time
  // zero while no robber has been found.
  const double elapsed = _descentStart < 0.0 ? now : now - _descentStart;
  if (elapsed > _timeLimit || now - _lowestAt > _stuckLimit) {
    _result.stoppedBy = "Timeout";
    const auto* builder = container.TryResolve<Level::Building::BuildingBuilder>();
    _result.floor = builder && character ? builder->GetFloorNumber(character->Position()) : 0;
    return true;
  }
  return false;
}

bool PlayAttempt(const AttemptOptions& options, AttemptResult& result, std::string& error, int& status,
                 const Session::PrepareAssets& prepare) {
  Options run = options.base;
  run.headless = true;
  run.bot = true;
  run.botSkill = options.skill;
  run.level = options.level;
  run.seed = options.seed;
  run.frames = -1;
  std::unique_ptr<Session> session = Session::Open(run, status, error, prepare);
  if (!session) return false;
  session->GetBot()->SetPlaysOn(false);
  AttemptWatch watch(*session, options.timeLimit, options.stuckLimit);
  while (session->Step())
    if (watch.Update()) break;
  result = watch.Result();
  // These overwrite the copied result, so they must come after it; the set and the place in it
  // stay as the watch read them.
  result.level = options.level;
  result.skill = options.skill.name;
  result.seed = options.seed;
  std::string finishError;
  session->Finish(finishError);
  return true;
}

}  // namespace App::Bot
