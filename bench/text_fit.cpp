// What the UI's text costs beyond a frame's drawing: baking the font atlas of every shipped
// script at start-up, and laying out a text too long for its box (a bubble-sized label of
// 140,000 characters, shrunk and cut) when it is first shown.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/ui/Font.h"
#include "engine/ui/TextLayout.h"

namespace {

const std::string kFont = RAPPEL_SOURCE_DIR "/assets/fonts/DejaVuSans-Bold.ttf";

void BM_FontBake(benchmark::State& state) {
  for (auto _ : state) {
    Engine::Font font;
    std::string error;
    if (!font.LoadFromFile(kFont, error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(font.AtlasSize());
  }
}
BENCHMARK(BM_FontBake)->Unit(benchmark::kMillisecond);

void BM_TextLayoutOfAHugeText(benchmark::State& state) {
  Engine::Font font;
  std::string error;
  if (!font.LoadFromFile(kFont, error)) state.SkipWithError(error.c_str());
  std::string text;
  while (text.size() < static_cast<std::size_t>(state.range(0))) text += "Freeze! Nowhere to run! ";
  Engine::TextLayout::Request request;
  request.fontSize = 28.0f;
  request.box = {356.0f, 60.0f};
  request.wrap = true;
  request.maxLines = 2;
  request.minScale = 0.8f;
  Engine::TextLayout layout;
  for (auto _ : state) {
    layout.Lay(font, text, request);
    benchmark::DoNotOptimize(layout.Lines().data());
  }
  state.counters["characters"] = static_cast<double>(text.size());
}
BENCHMARK(BM_TextLayoutOfAHugeText)->Arg(24)->Arg(140000)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
