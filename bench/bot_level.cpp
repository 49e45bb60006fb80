// How fast the level bot plays a level headless: frames of simulation per second of wall
// time, with the bot looking and planning as it does in the level report and in the proof of
// the shipped levels. Real time is 60 frames a second, so `realtime_factor` is the speed-up.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>

#include "app/bot/BotAttempt.h"
#include "engine/core/Log.h"

namespace {

void PlayLevel(benchmark::State& state, const App::Bot::BotSkill& skill) {
  Engine::Log::SetInfoEnabled(false);
  App::Bot::AttemptOptions options;
  options.base.saveDir =
      (std::filesystem::temp_directory_path() / ("rappel-bench-bot-" + std::to_string(::getpid()))).string();
  options.level = static_cast<int>(state.range(0));
  options.skill = skill;
  long frames = 0;
  for (auto _ : state) {
    std::filesystem::remove_all(options.base.saveDir);
    App::Bot::AttemptResult result;
    std::string error;
    int status = 0;
    if (!App::Bot::PlayAttempt(options, result, error, status)) {
      state.SkipWithError(error.c_str());
      return;
    }
    frames += result.frames;
  }
  state.SetItemsProcessed(frames);
  state.counters["frames_per_s"] =
      benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  state.counters["realtime_factor"] =
      benchmark::Counter(static_cast<double>(frames) / 60.0, benchmark::Counter::kIsRate);
}

// One attempt, from opening the session to the win or the loss.
void BM_CarefulBotPlaysLevel(benchmark::State& state) { PlayLevel(state, App::Bot::BotSkill::Careful()); }
void BM_CarelessBotPlaysLevel(benchmark::State& state) { PlayLevel(state, App::Bot::BotSkill::Careless()); }

// Shipped levels: the first of the tutorial, one of each later set, and the slowest win of the
// last set (many helicopters to wait out). Wall time, as a report run experiences it.
BENCHMARK(BM_CarefulBotPlaysLevel)
    ->Arg(1)
    ->Arg(20)
    ->Arg(40)
    ->Arg(61)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CarelessBotPlaysLevel)->Arg(40)->Arg(61)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
