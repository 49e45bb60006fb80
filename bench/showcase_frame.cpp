// Cost of one headless frame of the whole showcase scene: every engine module but GL and the
// audio device (animator, tweens, rope, particles, UI layout and draw list, physics world).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/Session.h"
#include "engine/core/Log.h"

namespace {

void BM_ShowcaseHeadlessFrame(benchmark::State& state) {
  Engine::Log::SetInfoEnabled(false);
  App::Options options;
  options.headless = true;
  options.saveDir = (std::filesystem::temp_directory_path() / "rappel-bench-showcase").string();
  int status = 0;
  std::string error;
  auto session = App::Session::Open(options, status, error);
  if (!session) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (int i = 0; i < 120; ++i) session->Step();  // warm: starts, pools, buffers
  for (auto _ : state) session->Step();
}
BENCHMARK(BM_ShowcaseHeadlessFrame)->Unit(benchmark::kMicrosecond);

void BM_ShowcaseLoad(benchmark::State& state) {
  Engine::Log::SetInfoEnabled(false);
  App::Options options;
  options.headless = true;
  options.saveDir = (std::filesystem::temp_directory_path() / "rappel-bench-showcase").string();
  for (auto _ : state) {
    int status = 0;
    std::string error;
    auto session = App::Session::Open(options, status, error);
    benchmark::DoNotOptimize(session.get());
  }
}
BENCHMARK(BM_ShowcaseLoad)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
