// Frames of the game in a 540x960 window, drawn by GL and waited for with glFinish, with no
// frame cap: the desktop's figures beside the browser's (bench/web_page.mjs; both run by
// bench/web_vs_desktop.sh). Needs a display: run under scripts/with-xvfb.sh (Mesa llvmpipe,
// a software rasteriser, as SwiftShader is in headless Chromium).
//   BM_WindowMenuFrame   the menu, untouched;
//   BM_WindowRunFrame    a run: held down from the menu and descending;
//   BM_WindowFirstFrame  opening the window, loading the scene, and its first frame.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/Session.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace {

namespace fs = std::filesystem;

const fs::path kFolder = fs::temp_directory_path() / "rappel-bench-window";

App::Options WindowOptions() {
  App::Options options;
  options.saveDir = (kFolder / "save").string();
  options.seed = 7;
  return options;
}

// A fresh save each time (level 1), so every run measures the same level.
std::unique_ptr<App::Session> Open(App::Options options, benchmark::State& state) {
  Engine::Log::SetInfoEnabled(false);
  fs::remove_all(kFolder / "save");
  int status = 0;
  std::string error;
  auto session = App::Session::Open(options, status, error);
  if (!session) state.SkipWithError(error.c_str());
  Engine::Time::targetFrameRate = 0;  // the frame's cost, not the 60 Hz cap
  return session;
}

void MeasureFrames(App::Session& session, benchmark::State& state) {
  for (int i = 0; i < 120; ++i) session.Step();  // warm: starts, pools, buffers
  glFinish();
  for (auto _ : state) {
    session.Step();
    glFinish();
  }
}

void BM_WindowMenuFrame(benchmark::State& state) {
  if (auto session = Open(WindowOptions(), state)) MeasureFrames(*session, state);
}
BENCHMARK(BM_WindowMenuFrame)->Unit(benchmark::kMillisecond);

void BM_WindowRunFrame(benchmark::State& state) {
  fs::create_directories(kFolder);
  const fs::path script = kFolder / "hold.json";
  // Held on the menu's hold button from frame 30 on (pixels from the bottom-left).
  std::ofstream(script) << R"({ "events": [ {"frame": 30, "down": [270, 200]} ] })";
  App::Options options = WindowOptions();
  options.script = script.string();
  if (auto session = Open(options, state)) MeasureFrames(*session, state);
}
BENCHMARK(BM_WindowRunFrame)->Unit(benchmark::kMillisecond)->Iterations(600);

void BM_WindowFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    auto session = Open(WindowOptions(), state);
    if (!session) return;
    session->Step();
    glFinish();
  }
}
BENCHMARK(BM_WindowFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
