// Cost of the UI per frame: layout, the draw list and pointer routing for a HUD-sized canvas
// (panels, buttons with labels, icons, a progress bar), without a renderer.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace {

using namespace Engine;

// Passes one point as both anchors. Callers use the returned rect's GetNode() to attach images,
// buttons or children.
RectTransform& AddRect(Scene& scene, Node& parent, glm::vec2 anchor, glm::vec2 size, glm::vec2 position) {
  Node& node = scene.CreateNode("Rect", &parent);
  auto& rect = node.AddComponent<RectTransform>();
  rect.SetAnchors(anchor, anchor);
  rect.sizeDelta = size;
  rect.SetAnchoredPosition(position);
  return rect;
}

// `panels` panels of 8 buttons each (image, icon or label), plus a progress bar.
struct HudScene {
  // Takes the UiSystem first, then builds a fixed tree under one Canvas, so equal `panels` values
  // give equal work.
  explicit HudScene(int panels) {
    ui = &scene.GetOrAddSystem<UiSystem>();
    ui->SetScreenSize({1080, 1920});
    Node& root = scene.CreateNode("Canvas");
    root.AddComponent<Canvas>();
    for (int p = 0; p < panels; ++p) {
      auto& panel = AddRect(scene, root, {0.5f, 0.5f}, {500, 400}, {0, -200.0f + 40.0f * p});
      panel.GetNode().AddComponent<Image>().cornerRadius = 24.0f;
      for (int b = 0; b < 8; ++b) {
        // Two columns of four rows: b % 2 picks x and the integer b / 2 picks y. Button 5 lands at
        // x 110, y 150 - 75 * 2 = 0.
        auto& button = AddRect(scene, panel.GetNode(), {0.5f, 0.5f}, {200, 60},
                               {b % 2 ? 110 : -110, 150 - 75 * (b / 2)});
        Image& image = button.GetNode().AddComponent<Image>();
        image.cornerRadius = 12.0f;
        button.GetNode().AddComponent<Button>();
        auto& content = AddRect(scene, button.GetNode(), {0.5f, 0.5f}, {180, 50}, {0, 0});
        // Of the eight buttons, 0 gets the gear, 4 the sound icon, and the other six a text label.
        if (b % 4 == 0) {
          content.GetNode().AddComponent<Image>().icon = b % 8 == 0 ? ImageIcon::Gear : ImageIcon::SoundOn;
        } else {
          content.GetNode().AddComponent<Text>().text = "Level " + std::to_string(p * 8 + b);
        }
      }
    }
    auto& bar = AddRect(scene, root, {0.5f, 1.0f}, {400, 30}, {0, -60});
    Image& fill = bar.GetNode().AddComponent<Image>();
    fill.cornerRadius = 15.0f;
    fill.fillAmount = 0.4f;
    ui->RunStage(FrameStage::Overlay);  // loads the font, sizes the buffers
  }
  Scene scene;
  // Taken from `scene` in the constructor, so it is good only while this object's scene lives.
  UiSystem* ui = nullptr;
};

void BM_UiOverlayFrame(benchmark::State& state) {
  HudScene hud(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    hud.ui->RunStage(FrameStage::Overlay);
    // Keeps the built draw list observable, so the optimiser cannot treat it as unused.
    benchmark::DoNotOptimize(hud.ui->DrawList().vertices.data());
  }
  state.counters["vertices"] = static_cast<double>(hud.ui->DrawList().vertices.size());
  state.counters["elements"] = static_cast<double>(state.range(0) * 25 + 1);
}
BENCHMARK(BM_UiOverlayFrame)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

// Calls Layout directly, leaving out the draw list that the overlay benchmark reads.
void BM_UiLayoutOnly(benchmark::State& state) {
  HudScene hud(static_cast<int>(state.range(0)));
  for (auto _ : state) hud.ui->Layout();
}
BENCHMARK(BM_UiLayoutOnly)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

// Each iteration queues one event, begins the input frame, then runs the Input stage, in that
// order.
void BM_UiPointerRouting(benchmark::State& state) {
  HudScene hud(static_cast<int>(state.range(0)));
  Input::Reset();
  int frame = 0;
  for (auto _ : state) {
    // The position cycles through 7 * 5 = 35 points. Even frames press and odd ones release, so a
    // release comes at another point than its press: down at (540, 960), up at (570, 1000).
    const glm::vec2 p(540.0f + (frame % 7) * 30.0f, 960.0f + (frame % 5) * 40.0f);
    Input::Queue(
        InputEvent::Pointer(frame % 2 ? InputEvent::Type::PointerUp : InputEvent::Type::PointerDown, p));
    Input::BeginFrame();
    hud.ui->RunStage(FrameStage::Input);
    ++frame;
  }
  // Input is static state shared with the other benchmarks, so nothing queued here may be left
  // behind.
  Input::Reset();
}
BENCHMARK(BM_UiPointerRouting)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
