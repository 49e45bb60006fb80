// The game scene on its largest kind of level: 40 floors with an obstacle on every other
// floor (officers, loot, air conditioners, helicopters), headless, as the real session runs it.
//   BM_WarmLevelLoad   LevelsLoader::LoadLevel of the level again: clear, build, place
//                      from warm pools (what happens behind the fade after a win)
//   BM_GameStateFrame  one frame of the game state with the robber hanging among the upper floors' obstacles
//                      (finger lifted): input, physics, states, helicopters, camera, rope,
//                      particles, UI
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/Session.h"
#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "engine/input/Input.h"
#include "game/flow/GameStatesManager.h"
#include "game/flow/LevelsLoader.h"

namespace {

nlohmann::json FortyFloors() {
  auto floors = nlohmann::json::array();
  for (int floor = 2; floor <= 40; floor += 2)
    floors.push_back({{"floor", floor},
                      {"left", floor % 6 == 0 ? "Helicopter" : "PoliceLeft"},
                      {"mid", floor % 4 == 0 ? "Bonus" : "None"},
                      {"right", floor % 8 == 0 ? "AirConditioner" : "None"}});
  return {{"building", "levels/buildings/brick"}, {"levels", {{{"floors", 40}, {"obstacles", floors}}}}};
}

std::unique_ptr<App::Session> OpenSession(const std::filesystem::path& saveDir) {
  Engine::Log::SetInfoEnabled(false);
  std::filesystem::remove_all(saveDir);
  App::Options options;
  options.headless = true;
  options.saveDir = saveDir.string();
  int status = 0;
  std::string error;
  auto session = App::Session::Open(options, status, error, [](Engine::Assets::AssetDatabase& database) {
    database.SetJson("levels/bench", FortyFloors());
    database.SetJson("settings/levels", {{"skipSets", 0}, {"sets", {"levels/bench"}}});
  });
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
  for (int i = 0; i < 5; ++i) session->Step();
  const glm::vec2 hold{270.0f, 200.0f};
  Engine::Input::Queue({Engine::InputEvent::Type::PointerDown, hold});
  // The roof exchange, then a few floors of descent, among the first obstacles.
  for (int i = 0; i < 420; ++i) {
    session->Step();
    if (Managers::GameStatesManager::Instance()->TopState()->Name() != States::State::Game) {
      std::fprintf(stderr, "ended at frame %d\n", i);
      break;
    }
  }
  Engine::Input::Queue({Engine::InputEvent::Type::PointerUp, hold});
  for (int i = 0; i < 120; ++i) session->Step();
  if (Managers::GameStatesManager::Instance()->TopState()->Name() != States::State::Game)
    return state.SkipWithError("the attempt ended before the robber stopped");
  for (auto _ : state) session->Step();
}
BENCHMARK(BM_GameStateFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
