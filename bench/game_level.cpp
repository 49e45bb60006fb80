// The game scene on its largest kind of level (bench/support/FortyFloors.h), headless, as
// the real session runs it.
//   BM_WarmLevelLoad   LevelsLoader::LoadLevel of the level again: clear, build, place
//                      from warm pools (what happens behind the fade after a win)
//   BM_GameStateFrame  one frame of play with the robber hanging among the upper floors'
//                      obstacles: the whole headless frame (bench_scene_frame's default
//                      measures the same frame windowed and under callgrind)
//   BM_GameStateFrameNearTheBottom  the same near the bottom of the level: the robber hangs
//                      about 100 m below the roof, among the lower floors' obstacles (the
//                      upper floors have no helicopters, so he can go straight down)
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/Session.h"
#include "bench/support/FortyFloors.h"
#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "game/flow/LevelsLoader.h"

namespace {

std::unique_ptr<App::Session> OpenSession(const std::filesystem::path& saveDir, int helicoptersBelow = 41) {
  Engine::Log::SetInfoEnabled(false);
  std::filesystem::remove_all(saveDir);
  App::Options options;
  options.headless = true;
  options.saveDir = saveDir.string();
  std::string error;
  auto session = Bench::OpenFortyFloors(options, error, helicoptersBelow);
  if (!session) std::fprintf(stderr, "cannot open the game: %s\n", error.c_str());
  return session;
}

void BM_WarmLevelLoad(benchmark::State& state) {
  auto session = OpenSession(std::filesystem::temp_directory_path() / "rappel-bench-load");
  if (!session) return state.SkipWithError("no session");
  session->Step();
  auto& loader = session->Container().Resolve<Managers::LevelsLoader>();
  loader.LoadLevel();  // warm every pool
  for (auto _ : state) loader.LoadLevel();
}
BENCHMARK(BM_WarmLevelLoad)->Unit(benchmark::kMicrosecond);

void BM_GameStateFrame(benchmark::State& state) {
  auto session = OpenSession(std::filesystem::temp_directory_path() / "rappel-bench-frame");
  if (!session) return state.SkipWithError("no session");
  std::string error;
  if (!Bench::DescendAmongObstacles(*session, error)) return state.SkipWithError(error.c_str());
  for (auto _ : state) session->Step();
}
BENCHMARK(BM_GameStateFrame)->Unit(benchmark::kMicrosecond);

void BM_GameStateFrameNearTheBottom(benchmark::State& state) {
  auto session = OpenSession(std::filesystem::temp_directory_path() / "rappel-bench-deep", 8);
  if (!session) return state.SkipWithError("no session");
  std::string error;
  if (!Bench::DescendNearTheBottom(*session, error)) return state.SkipWithError(error.c_str());
  for (auto _ : state) session->Step();
}
BENCHMARK(BM_GameStateFrameNearTheBottom)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
