#include "app/bot/BotAttempt.h"

#include "app/bot/LevelBot.h"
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

  result = AttemptResult{};
  result.level = options.level;
  result.skill = options.skill.name;
  result.seed = options.seed;
  Engine::Di::Container& container = session->Container();
  if (auto* levels = container.TryResolve<Level::LevelsManager>()) {
    result.set = SetPath(*session, levels->SetIndex());
    result.levelInSet = levels->LevelIndex() + 1;
  }
  session->GetBot()->SetPlaysOn(false);
  auto* environment = container.TryResolve<Controllers::EnvironmentController>();
  auto* builder = container.TryResolve<Level::Building::BuildingBuilder>();
  auto* character = container.TryResolve<Gameplay::Character::CharacterController>();
  const LevelView& view = session->GetBot()->View();

  // Game time of the first frame of the descent; negative until then.
  double descentStart = -1.0;
  const double limit = options.timeLimit;
  // The lowest the robber has been, and when he got there: a bot that hangs in place that long
  // is stuck, not slow.
  float lowest = 1e9f;
  double lowestAt = 0.0;
  while (session->Step()) {
    ++result.frames;
    const RobberState state = view.State();
    if (descentStart < 0.0 && state == RobberState::Move) descentStart = Engine::Time::FrameTime();
    const Managers::GameStatesManager* manager = Managers::GameStatesManager::Instance();
    const States::AState* top = manager ? manager->TopState() : nullptr;
    if (top && top->Name() == States::State::Complete) {
      result.won = true;
      result.winTime = descentStart < 0.0 ? 0.0f : static_cast<float>(Engine::Time::FrameTime() - descentStart);
      break;
    }
    if (top && top->Name() == States::State::GameOver) {
      const auto* lose = environment ? environment->Lose() : nullptr;
      result.stoppedBy = lose ? lose->Obstacle : "Unknown";
      result.floor = lose ? lose->Floor : 0;
      break;
    }
    const double now = Engine::Time::FrameTime();
    if (const float y = view.RobberPosition().y; y < lowest - 0.05f) {
      lowest = y;
      lowestAt = now;
    }
    const double elapsed = descentStart < 0.0 ? now : now - descentStart;
    if (elapsed > limit || now - lowestAt > options.stuckLimit) {
      result.stoppedBy = "Timeout";
      result.floor = builder && character ? builder->GetFloorNumber(character->Position()) : 0;
      break;
    }
  }
  std::string finishError;
  session->Finish(finishError);
  return true;
}

}  // namespace App::Bot
