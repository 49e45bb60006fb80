// Frame and load cost of a whole scene run by the real session (every engine module, the
// game's components, the audio device):
//   BM_SceneHeadlessFrame  one headless frame: the game logic, no GL, no audio device;
//   BM_ScenePrepareFrame   the renderer's CPU half of a drawn frame (culling, occlusion,
//                          batching), run by hand after each headless frame;
//   BM_SceneLoad           opening a headless session (platform, assets, scene);
//   BM_SceneWindowFrame    one frame drawn by GL into a visible window and presented, waited
//                          for with glFinish. Needs a display: run under scripts/with-xvfb.sh.
//                          Besides the mean it reports the median and p95 of the frames in
//                          play (ms), and what a frame in play asks of the GPU: draws,
//                          triangles, fragment-shader invocations (with the driver's pipeline
//                          statistics), overdraw (invocations per window pixel), GPU MB held.
//
//   bench_scene_frame [--level N | --scene PATH] [--window WxH] [--render-scale auto|S]
//                     [--callgrind-frames N] [benchmark flags]
//
// --level N plays shipped level N: a held press from the menu and a steady sideways drag
// (bench/support/PlayOnLevel.h), pressing again after each attempt. --scene picks a scene
// asset, measured as it opens. With neither, the game scene on a synthetic forty-floor level
// with the robber hanging among the obstacles (bench/support/FortyFloors.h). --window sets
// the window size in points (default 540x960). --render-scale draws the scene at scale S
// (0.75 to 1) throughout, or lets it follow the frame times as a player's window does
// (auto); by default it stays at 1, as in every fixed-step run. The window case reports the
// scale it ended at (render_scale). --callgrind-frames N runs no benchmark: it
// warms a headless session, then runs N frames inside MeasuredFrames, so that
//   valgrind --tool=callgrind --toggle-collect='*MeasuredFrames*' bench_scene_frame --callgrind-frames N
// counts the instructions of N steady frames and nothing else.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/Session.h"
#include "bench/support/FortyFloors.h"
#include "bench/support/PlayOnLevel.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

namespace {

constexpr int kWarmFrames = 120;  // starts, pools, buffers, the first synthesised sounds

struct BenchSettings {
  std::string scene;  // empty: the game on the forty-floor level
  int level = 0;      // > 0: this shipped level in play
  int windowWidth = 540;
  int windowHeight = 960;
  std::optional<float> renderScale;  // held throughout
  bool renderScaleAuto = false;      // following the frame times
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
  options.renderScale = g_settings.renderScale;
  options.renderScaleAuto = g_settings.renderScaleAuto;
  // A folder of this run's own: runs side by side would find another's save locked.
  options.saveDir =
      (std::filesystem::temp_directory_path() / ("rappel-bench-scene-" + std::to_string(::getpid())))
          .string();
  return options;
}

Bench::PlayDriver g_player;
std::unique_ptr<App::Bot::LevelView> g_view;  // the result panels' buttons, for the player

// The median, p95 and p99 of frames in play, in `unit`, as counters beside the mean.
void ReportSpread(std::vector<double>& frames, const std::string& unit, benchmark::State& state) {
  if (frames.empty()) return;
  std::sort(frames.begin(), frames.end());
  const auto at = [&](std::size_t percent) {
    return frames[std::min(frames.size() - 1, frames.size() * percent / 100)];
  };
  state.counters["median_" + unit] = frames[frames.size() / 2];
  state.counters["p95_" + unit] = at(95);
  state.counters["p99_" + unit] = at(99);
  state.counters["play_frames"] = static_cast<double>(frames.size());
}

// One frame, with the player's input on a shipped level.
void StepFrame(App::Session& session) {
  if (g_settings.level > 0) {
    // Made once the game is up: the view finds its nodes when it is made.
    if (!g_view && Bench::InMenu())
      g_view = std::make_unique<App::Bot::LevelView>(session.GetScene(), session.Container());
    if (g_view) g_player.Feed(*g_view);
  }
  session.Step();
}

std::unique_ptr<App::Session> OpenWarm(bool headless, std::string& error) {
  g_view.reset();  // it looked at the last session's scene
  g_player = {};
  Engine::Log::SetInfoEnabled(false);
  std::unique_ptr<App::Session> session;
  if (g_settings.level > 0) {
    session = Bench::OpenShippedLevel(SessionOptions(headless), g_settings.level, error);
  } else if (g_settings.scene.empty()) {
    session = Bench::OpenFortyFloors(SessionOptions(headless), error);
  } else {
    int status = 0;
    session = App::Session::Open(SessionOptions(headless), status, error);
  }
  if (!session) return nullptr;
  // Frames as fast as they come: the frame limiter would measure the sleep.
  Engine::Time::targetFrameRate = 0;
  for (int i = 0; i < kWarmFrames; ++i) StepFrame(*session);
  if (g_settings.level > 0) {
    // Into the descent, past the roof's exchange: the measured frames start in play.
    for (int i = 0; i < kWarmFrames * 10 && !Bench::InPlay(); ++i) StepFrame(*session);
    for (int i = 0; i < kWarmFrames && Bench::InPlay(); ++i) StepFrame(*session);
    if (!Bench::InPlay()) {
      error = "level " + std::to_string(g_settings.level) + " never reached play";
      return nullptr;
    }
  }
  if (g_settings.level == 0 && g_settings.scene.empty() && !Bench::DescendAmongObstacles(*session, error))
    return nullptr;
  return session;
}

void BM_SceneHeadlessFrame(benchmark::State& state) {
  std::string error;
  auto session = OpenWarm(true, error);
  if (!session) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::vector<double> playUs;
  playUs.reserve(1 << 18);
  for (auto _ : state) {
    const bool playing = Bench::InPlay();
    const auto start = std::chrono::steady_clock::now();
    StepFrame(*session);
    const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
    if (playing && Bench::InPlay() && playUs.size() < playUs.capacity()) playUs.push_back(took.count());
  }
  ReportSpread(playUs, "us", state);
}
BENCHMARK(BM_SceneHeadlessFrame)->Unit(benchmark::kMicrosecond);

// The CPU half of a drawn frame in play (culling, occlusion, level of detail, batching,
// sorting), run by hand on a headless session after each frame: what a phone's CPU pays for
// the renderer on top of the game logic. Only the prepare is timed.
void BM_ScenePrepareFrame(benchmark::State& state) {
  std::string error;
  auto session = OpenWarm(true, error);
  if (!session) {
    state.SkipWithError(error.c_str());
    return;
  }
  auto* renderer = session->GetScene().FindSystem<Engine::Renderer>();
  std::vector<double> playUs;
  playUs.reserve(1 << 18);
  for (auto _ : state) {
    state.PauseTiming();
    StepFrame(*session);
    state.ResumeTiming();
    const Engine::Camera* camera = renderer ? renderer->ActiveCamera() : nullptr;
    if (!camera) continue;
    const auto start = std::chrono::steady_clock::now();
    renderer->PrepareFrame(*camera);
    const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
    if (Bench::InPlay() && playUs.size() < playUs.capacity()) playUs.push_back(took.count());
  }
  ReportSpread(playUs, "us", state);
}
BENCHMARK(BM_ScenePrepareFrame)->Unit(benchmark::kMicrosecond);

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

// What frames ask of the GPU, averaged over frames in play (the last frames when there is
// no play): counted after the timed frames, so the queries cost those nothing.
void CountGpuWork(App::Session& session, benchmark::State& state) {
  const auto* renderer = session.GetScene().FindSystem<Engine::Renderer>();
  if (!renderer) return;
  const bool statistics = epoxy_has_gl_extension("GL_ARB_pipeline_statistics_query");
  GLuint query = 0;
  if (statistics) glGenQueries(1, &query);
  constexpr int kCountedFrames = 120;
  double draws = 0, triangles = 0, fragments = 0, counted = 0;
  for (int i = 0; i < kCountedFrames * 4 && counted < kCountedFrames; ++i) {
    const bool playing = Bench::InPlay();
    if (statistics) glBeginQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB, query);
    StepFrame(session);
    if (statistics) glEndQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB);
    GLuint64 invocations = 0;
    if (statistics) glGetQueryObjectui64v(query, GL_QUERY_RESULT, &invocations);
    if (g_settings.level > 0 && !(playing && Bench::InPlay())) continue;
    const Engine::RenderStats& stats = renderer->Stats();
    draws += stats.drawCalls;
    triangles += static_cast<double>(stats.triangles);
    fragments += static_cast<double>(invocations);
    ++counted;
  }
  if (statistics) glDeleteQueries(1, &query);
  if (counted == 0) return;
  const Engine::RenderStats& stats = renderer->Stats();
  const glm::ivec2 size = renderer->TargetSize();
  state.counters["draws"] = draws / counted;
  state.counters["triangles"] = triangles / counted;
  state.counters["opaque"] = stats.visibleOpaque;
  state.counters["batches"] = stats.opaqueBatches;
  state.counters["transparent"] = stats.visibleTransparent;
  state.counters["occluded"] = stats.occluded;
  state.counters["sky"] = stats.skyDrawn;
  state.counters["gpu_MB"] = static_cast<double>(renderer->HeldGpuBytes()) / (1024.0 * 1024.0);
  if (statistics) {
    state.counters["fragments"] = fragments / counted;
    state.counters["overdraw"] = fragments / counted / (double(size.x) * double(size.y));
  }
}

void BM_SceneWindowFrame(benchmark::State& state) {
  std::string error;
  auto session = OpenWarm(false, error);
  if (!session) {
    state.SkipWithError(("no window (run under scripts/with-xvfb.sh): " + error).c_str());
    return;
  }
  std::vector<double> playMs;
  playMs.reserve(1 << 16);
  for (auto _ : state) {
    const bool playing = Bench::InPlay();
    const auto start = std::chrono::steady_clock::now();
    StepFrame(*session);
    glFinish();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    if (playing && Bench::InPlay() && playMs.size() < playMs.capacity()) playMs.push_back(took.count());
  }
  ReportSpread(playMs, "ms", state);
  if (const auto* renderer = session->GetScene().FindSystem<Engine::Renderer>())
    state.counters["render_scale"] = renderer->RenderScale();
  CountGpuWork(*session, state);
}
BENCHMARK(BM_SceneWindowFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// Not inlined, so callgrind can collect exactly these frames.
[[gnu::noinline]] void MeasuredFrames(App::Session& session, long frames) {
  for (long i = 0; i < frames; ++i) StepFrame(session);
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
    } else if (!std::strcmp(argv[i], "--level") && hasValue) {
      g_settings.level = std::atoi(argv[++i]);
      if (g_settings.level <= 0) return false;
    } else if (!std::strcmp(argv[i], "--window") && hasValue) {
      if (std::sscanf(argv[++i], "%dx%d", &g_settings.windowWidth, &g_settings.windowHeight) != 2)
        return false;
    } else if (!std::strcmp(argv[i], "--render-scale") && hasValue) {
      const char* text = argv[++i];
      if (!std::strcmp(text, "auto")) {
        g_settings.renderScaleAuto = true;
      } else {
        char* end = nullptr;
        const float scale = std::strtof(text, &end);
        if (*end || !(scale >= Engine::kMinRenderScale && scale <= 1.0f)) return false;
        g_settings.renderScale = scale;
      }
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
    std::fprintf(
        stderr,
        "usage: %s [--level N | --scene PATH] [--window WxH] [--render-scale auto|S] [--callgrind-frames N] "
        "[benchmark flags]\n",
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
