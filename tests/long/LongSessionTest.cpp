// One long session, as a player who plays for an hour: the careful bot plays levels 1 to 130
// in one process, one after the other, and must win each at its first try, as it does when
// each level is opened fresh (the shipped levels' proof). Whatever a level leaves behind
// (pooled obstacles, random draws, the phase of the fixed steps) must not change the next.
// Long: labelled "long" (tests/CMakeLists.txt).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/Session.h"
#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "game/flow/AState.h"
#include "game/flow/GameStatesManager.h"
#include "game/level/LevelsManager.h"
#include "game/run/EnvironmentController.h"

namespace fs = std::filesystem;

namespace {

constexpr int kLastLevel = 130;

// Resident memory of this process, kilobytes (0 where /proc is missing).
long ResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

}  // namespace

TEST(LongSessionTest, TheCarefulBotWinsLevels1To130InOneSessionEachAtItsFirstTry) {
  Engine::Log::SetInfoEnabled(false);
  const fs::path saveDir = fs::temp_directory_path() / ("rappel-long-session-" + std::to_string(::getpid()));
  fs::remove_all(saveDir);
  App::Options options;
  options.headless = true;
  options.bot = true;
  options.level = 1;
  options.saveDir = saveDir.string();
  int status = 0;
  std::string error;
  std::unique_ptr<App::Session> session = App::Session::Open(options, status, error);
  ASSERT_TRUE(session) << error;
  const auto& levels = session->Container().Resolve<Level::LevelsManager>();
  const auto& environment = session->Container().Resolve<Controllers::EnvironmentController>();

  std::vector<std::string> losses;
  States::State last = States::State::Menu;
  long frames = 0;
  long residentAtStart = 0;
  const auto start = std::chrono::steady_clock::now();
  // A level takes the bot well under 3,000 frames; a stall shows as a run out of frames.
  const long frameLimit = 3000L * kLastLevel;
  while (levels.Level() <= kLastLevel && frames < frameLimit && session->Step()) {
    ++frames;
    if (frames == 1) residentAtStart = ResidentKilobytes();
    const States::AState* top = Managers::GameStatesManager::Instance()->TopState();
    if (!top || top->Name() == last) continue;
    last = top->Name();
    if (last == States::State::GameOver) {
      const auto* lose = environment.Lose();
      losses.push_back(
          "level " + std::to_string(levels.Level()) + " lost to " +
          (lose ? lose->Obstacle + " on floor " + std::to_string(lose->Floor) : std::string("?")) +
          "; watch it with: rappel --bot --level " + std::to_string(levels.Level()));
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Figures for the record, never asserted.
  std::printf(
      "long session: %ld frames in %.1f s (%.0f frames/s); resident %ld kB at level 1, %ld kB at level %d\n",
      frames, seconds, frames / seconds, residentAtStart, ResidentKilobytes(), levels.Level() - 1);
  // Read before the session goes: the levels manager is the session's.
  const int reached = levels.Level();
  std::string finishError;
  session->Finish(finishError);
  session.reset();
  fs::remove_all(saveDir);

  EXPECT_GT(reached, kLastLevel) << "stopped at level " << reached << " after " << frames << " frames";
  for (const std::string& loss : losses) ADD_FAILURE() << loss;
}
