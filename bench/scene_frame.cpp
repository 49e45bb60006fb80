// Frame and load cost of a whole scene run by the real session (every engine module, the
// game's components, the audio device):
//   BM_SceneHeadlessFrame  one headless frame: the game logic, no GL, no audio device;
//   BM_SceneLoad           opening a headless session (platform, assets, scene);
//   BM_SceneWindowFrame    one frame drawn by GL into a visible window and presented, waited
//                          for with glFinish. Needs a display: run under scripts/with-xvfb.sh.
//
//   bench_scene_frame [--scene PATH] [--window WxH] [--callgrind-frames N] [benchmark flags]
//
// --scene picks the scene asset, measured as it opens; without it, the game scene on its
// largest kind of level with the robber hanging among the obstacles (bench/support/
// FortyFloors.h). --window sets the window size in points (default 540x960). --callgrind-frames N runs no
// benchmark: it warms a headless session, then runs N frames inside MeasuredFrames, so that
//   valgrind --tool=callgrind --toggle-collect='*MeasuredFrames*' bench_scene_frame --callgrind-frames N
// counts the instructions of N steady frames and nothing else.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Session.h"
#include "bench/support/FortyFloors.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Renderer.h"

namespace {

constexpr int kWarmFrames = 120;  // starts, pools, buffers, the first synthesised sounds

struct BenchSettings {
  std::string scene;  // empty: the game on the forty-floor level
  int windowWidth = 540;
  int windowHeight = 960;
  long callgrindFrames = 0;
};
BenchSettings g_settings;

// A folder of this run's own, removed at exit: runs side by side would find another's save
// locked, and a save left by an earlier run would open another level.
std::filesystem::path SaveDir() {
  return std::filesystem::temp_directory_path() / ("rappel-bench-scene-" + std::to_string(::getpid()));
}

App::Options SessionOptions(bool headless) {
  App::Options options;
  options.headless = headless;
  options.scene = g_settings.scene;
  options.windowWidth = g_settings.windowWidth;
  options.windowHeight = g_settings.windowHeight;
  // The same play however slowly frames are drawn (a slow frame must not carry the robber
  // into an officer's light).
  options.fixedFrameTime = true;
  // A folder of this run's own: runs side by side would find another's save locked.
  options.saveDir =
      (std::filesystem::temp_directory_path() / ("rappel-bench-scene-" + std::to_string(::getpid())))
          .string();
  return options;
}

std::unique_ptr<App::Session> OpenWarm(bool headless, std::string& error) {
  Engine::Log::SetInfoEnabled(false);
  std::unique_ptr<App::Session> session;
  if (g_settings.scene.empty()) {
    session = Bench::OpenFortyFloors(SessionOptions(headless), error);
  } else {
    int status = 0;
    session = App::Session::Open(SessionOptions(headless), status, error);
  }
  if (!session) return nullptr;
  // Frames as fast as they come: the frame limiter would measure the sleep.
  Engine::Time::targetFrameRate = 0;
  for (int i = 0; i < kWarmFrames; ++i) session->Step();
  if (g_settings.scene.empty() && !Bench::DescendAmongObstacles(*session, error)) return nullptr;
  return session;
}

void BM_SceneHeadlessFrame(benchmark::State& state) {
  std::string error;
  auto session = OpenWarm(true, error);
  if (!session) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) session->Step();
}
BENCHMARK(BM_SceneHeadlessFrame)->Unit(benchmark::kMicrosecond);

void BM_SceneLoad(benchmark::State& state) {
  Engine::Log::SetInfoEnabled(false);
  for (auto _ : state) {
    int status = 0;
    std::string error;
    auto session = App::Session::Open(SessionOptions(true), status, error);
    benchmark::DoNotOptimize(session.get());
  }
}
BENCHMARK(BM_SceneLoad)->Unit(benchmark::kMillisecond);

void BM_SceneWindowFrame(benchmark::State& state) {
  std::string error;
  auto session = OpenWarm(false, error);
  if (!session) {
    state.SkipWithError(("no window (run under scripts/with-xvfb.sh): " + error).c_str());
    return;
  }
  for (auto _ : state) {
    session->Step();
    glFinish();
  }
  // What the last frame asked of the GL driver, to read beside the time.
  if (const auto* renderer = session->GetScene().FindSystem<Engine::Renderer>()) {
    const Engine::RenderStats& stats = renderer->Stats();
    state.counters["draws"] = stats.drawCalls;
    state.counters["triangles"] = static_cast<double>(stats.triangles);
    state.counters["opaque"] = stats.visibleOpaque;
    state.counters["batches"] = stats.opaqueBatches;
    state.counters["transparent"] = stats.visibleTransparent;
  }
}
BENCHMARK(BM_SceneWindowFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// Not inlined, so callgrind can collect exactly these frames.
[[gnu::noinline]] void MeasuredFrames(App::Session& session, long frames) {
  for (long i = 0; i < frames; ++i) session.Step();
}

int RunCallgrindFrames() {
  std::string error;
  auto session = OpenWarm(true, error);
  if (!session) {
    std::fprintf(stderr, "bench_scene_frame: %s\n", error.c_str());
    return 1;
  }
  MeasuredFrames(*session, g_settings.callgrindFrames);
  std::printf("measured %ld frames\n", g_settings.callgrindFrames);
  return 0;
}

// Takes this program's own flags out of argv, leaving Google Benchmark's.
bool ParseOwnFlags(int& argc, char** argv) {
  std::vector<char*> rest{argv[0]};
  for (int i = 1; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    if (!std::strcmp(argv[i], "--scene") && hasValue) {
      g_settings.scene = argv[++i];
    } else if (!std::strcmp(argv[i], "--window") && hasValue) {
      if (std::sscanf(argv[++i], "%dx%d", &g_settings.windowWidth, &g_settings.windowHeight) != 2)
        return false;
    } else if (!std::strcmp(argv[i], "--callgrind-frames") && hasValue) {
      g_settings.callgrindFrames = std::atol(argv[++i]);
      if (g_settings.callgrindFrames <= 0) return false;
    } else {
      rest.push_back(argv[i]);
    }
  }
  argc = static_cast<int>(rest.size());
  for (int i = 0; i < argc; ++i) argv[i] = rest[i];
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (!ParseOwnFlags(argc, argv)) {
    std::fprintf(stderr, "usage: %s [--scene PATH] [--window WxH] [--callgrind-frames N] [benchmark flags]\n",
                 argv[0]);
    return 2;
  }
  int status = 0;
  if (g_settings.callgrindFrames > 0) {
    status = RunCallgrindFrames();
  } else {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
  }
  std::error_code ignored;
  std::filesystem::remove_all(SaveDir(), ignored);
  return status;
}
