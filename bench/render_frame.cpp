// Frame cost of the renderer with 500 mesh renderers over 10 materials (5 primitive meshes,
// one in ten transparent, some out of view):
//   BM_PrepareFrame  the CPU half alone: culling, batching, sorting (no GL at all);
//   BM_HeadlessFrame a whole frame loop step plus the CPU half a drawn frame runs (a headless
//                    renderer skips it, as it draws nothing; here it is run by hand);
//   BM_GlFrame       a whole frame drawn by GL into a hidden 540x960 window, waited for with
//                    glFinish. Needs a display: run under scripts/with-xvfb.sh (Mesa llvmpipe,
//                    so it measures a software rasteriser, not a phone GPU).
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/loop/FrameLoop.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"

using namespace Engine;

namespace {

struct Fixture {
  Scene scene;
  FrameLoop loop{scene};
  Camera* camera = nullptr;
  std::vector<std::shared_ptr<Material>> materials;

  Fixture() {
    Node& cameraNode = scene.CreateNode("Camera");
    cameraNode.SetPosition({0.0f, 0.0f, -30.0f});
    camera = &cameraNode.AddComponent<Camera>();
    for (int i = 0; i < 10; ++i) {
      auto m = std::make_shared<Material>();
      m->color = {0.1f * i, 0.5f, 1.0f - 0.1f * i, i == 9 ? 0.5f : 1.0f};
      m->mode = i == 9 ? BlendMode::Transparent : BlendMode::Opaque;
      materials.push_back(m);
    }
    const char* meshes[] = {"box", "sphere", "cylinder", "roundedBox", "quad"};
    for (int i = 0; i < 500; ++i) {
      Node& node = scene.CreateNode("Object" + std::to_string(i));
      // A 20 x 25 grid facing the camera; the outer columns fall out of the view.
      node.SetPosition({(i % 20) * 1.6f - 16.0f, (i / 20) * 1.6f - 20.0f, static_cast<float>(i % 7)});
      node.SetEulerAngles({i * 7.0f, i * 13.0f, 0.0f});
      node.AddComponent<MeshRenderer>(Mesh::Primitive(meshes[i % 5]), materials[i % 10]);
    }
  }
};

void BM_PrepareFrame(benchmark::State& state) {
  Fixture f;
  Renderer& renderer = f.scene.GetOrAddSystem<Renderer>();
  for (auto _ : state) {
    renderer.PrepareFrame(*f.camera);
    benchmark::DoNotOptimize(renderer.Stats().opaqueBatches);
  }
  state.counters["visible"] = renderer.Stats().visibleOpaque + renderer.Stats().visibleTransparent;
  state.counters["culled"] = renderer.Stats().culled;
  state.counters["opaqueBatches"] = renderer.Stats().opaqueBatches;
}
BENCHMARK(BM_PrepareFrame)->Unit(benchmark::kMicrosecond);

void BM_HeadlessFrame(benchmark::State& state) {
  Fixture f;
  Renderer& renderer = f.scene.GetOrAddSystem<Renderer>();
  for (auto _ : state) {
    f.loop.Step(1.0f / 60.0f);
    renderer.PrepareFrame(*f.camera);
    benchmark::DoNotOptimize(renderer.Stats().opaqueBatches);
  }
  state.counters["visible"] = renderer.Stats().visibleOpaque + renderer.Stats().visibleTransparent;
}
BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMicrosecond);

void BM_GlFrame(benchmark::State& state) {
  WindowOptions options;
  options.hidden = true;
  options.vsync = false;
  std::string error;
  auto window = Window::Create(options, error);
  if (!window) {
    state.SkipWithError(("no GL window (run under scripts/with-xvfb.sh): " + error).c_str());
    return;
  }
  {
    Fixture f;
    Renderer& renderer = f.scene.GetOrAddSystem<Renderer>();
    if (!renderer.AttachContext(window->DrawableSize())) {
      state.SkipWithError("renderer could not attach to the context");
      return;
    }
    for (auto _ : state) {
      f.loop.Step(1.0f / 60.0f);
      glFinish();
    }
    state.counters["drawCalls"] = renderer.Stats().drawCalls;
    state.counters["opaqueBatches"] = renderer.Stats().opaqueBatches;
    renderer.DetachContext();
  }
}
BENCHMARK(BM_GlFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
