// Cost of one frame of the whole showcase scene:
//   BM_ShowcaseHeadlessFrame every engine module but GL and the audio device (animator,
//                            tweens, rope, particles, UI layout and draw list, physics);
//   BM_ShowcaseWindowFrame   the same in a 540x960 window, drawn by GL and waited for with
//                            glFinish, with no frame cap: the desktop figure beside the
//                            browser's (bench/web_page.mjs). Needs a display: run under
//                            scripts/with-xvfb.sh (Mesa llvmpipe, a software rasteriser);
//   BM_ShowcaseWindowFirstFrame  opening the window, loading the scene and its first frame.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <filesystem>

#include "app/Session.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace {

App::Options WindowOptions() {
  App::Options options;
  options.saveDir = (std::filesystem::temp_directory_path() / "rappel-bench-showcase").string();
  return options;
}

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

void BM_ShowcaseWindowFrame(benchmark::State& state) {
  Engine::Log::SetInfoEnabled(false);
  int status = 0;
  std::string error;
  auto session = App::Session::Open(WindowOptions(), status, error);
  if (!session) {
    state.SkipWithError(error.c_str());
    return;
  }
  Engine::Time::targetFrameRate = 0;  // the frame's cost, not the 60 Hz cap
  for (int i = 0; i < 120; ++i) session->Step();
  glFinish();
  for (auto _ : state) {
    session->Step();
    glFinish();
  }
}
BENCHMARK(BM_ShowcaseWindowFrame)->Unit(benchmark::kMillisecond);

void BM_ShowcaseWindowFirstFrame(benchmark::State& state) {
  Engine::Log::SetInfoEnabled(false);
  for (auto _ : state) {
    int status = 0;
    std::string error;
    auto session = App::Session::Open(WindowOptions(), status, error);
    if (!session) {
      state.SkipWithError(error.c_str());
      return;
    }
    session->Step();
    glFinish();
  }
}
BENCHMARK(BM_ShowcaseWindowFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
