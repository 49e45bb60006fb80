// The UI drawn by the real renderer (Xvfb + llvmpipe): an image and a label land on the
// pixels the layout says, and the text shows glyphs from the font atlas.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/loop/FrameLoop.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

using namespace Engine;

namespace {

struct Pixels {
  std::vector<std::uint8_t> rgba;
  glm::ivec2 size{0};
  const std::uint8_t* At(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * size.x + x) * 4]; }
  // Pixels in [x0, x1) x [y0, y1) (rows from the bottom) whose red, green and blue are all above 200.
  int CountWhite(int x0, int y0, int x1, int y1) const {
    int count = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const std::uint8_t* p = At(x, y);
        if (p[0] > 200 && p[1] > 200 && p[2] > 200) ++count;
      }
    return count;
  }
};

RectTransform& AddBox(Scene& scene, Node& parent, glm::vec2 size, glm::vec2 anchored) {
  Node& node = scene.CreateNode("Box", &parent);
  auto& rect = node.AddComponent<RectTransform>();
  rect.sizeDelta = size;
  rect.SetAnchoredPosition(anchored);
  return rect;
}

TEST(UiDisplay, ImagesAndTextAppearWhereTheLayoutPutsThem) {
  if (!Font::Default()) GTEST_SKIP() << "no UI font on this machine";
  std::string error;
  WindowOptions options;
  options.width = 270;
  options.height = 480;
  options.hidden = true;
  options.vsync = false;
  auto window = Window::Create(options, error);
  if (!window) GTEST_SKIP() << "no GL window: " << error;

  Input::Reset();
  Scene scene;
  auto& renderer = scene.GetOrAddSystem<Renderer>();
  ASSERT_TRUE(renderer.AttachContext(window->DrawableSize()));
  renderer.SetTargetSize(window->DrawableSize());
  scene.GetOrAddSystem<UiSystem>();
  Node& canvasNode = scene.CreateNode("Canvas");
  canvasNode.AddComponent<Canvas>();  // 540 x 960 reference: scale = width / 540

  // A black backdrop, a red square at the left, a white "IIII" label at the right.
  AddBox(scene, canvasNode, {540, 960}, {0, 0}).GetNode().AddComponent<Image>().color = {0, 0, 0, 1};
  AddBox(scene, canvasNode, {100, 100}, {-150, 0}).GetNode().AddComponent<Image>().color = {1, 0, 0, 1};
  Text& label = AddBox(scene, canvasNode, {240, 120}, {120, 0}).GetNode().AddComponent<Text>();
  label.text = "IIII";
  label.fontSize = 100.0f;

  FrameLoop loop(scene);
  loop.Run(2);
  Pixels pixels;
  ASSERT_TRUE(renderer.ReadPixels(pixels.rgba, pixels.size));
  const glm::vec2 screen(pixels.size);
  const float s = screen.x / 540.0f;
  auto px = [&](float referenceX, float referenceY) {
    return glm::ivec2(static_cast<int>(screen.x * 0.5f + referenceX * s),
                      static_cast<int>(screen.y * 0.5f + referenceY * s));
  };

  const glm::ivec2 red = px(-150, 0);
  EXPECT_GT(pixels.At(red.x, red.y)[0], 200);
  EXPECT_LT(pixels.At(red.x, red.y)[1], 50);
  const glm::ivec2 outside = px(-150, 100);
  EXPECT_LT(pixels.At(outside.x, outside.y)[0], 30);

  // The label's box holds white glyph pixels; the space between square and label none.
  const glm::ivec2 labelMin = px(0, -60), labelMax = px(240, 60);
  const int white = pixels.CountWhite(labelMin.x, labelMin.y, labelMax.x, labelMax.y);
  EXPECT_GT(white, (labelMax.x - labelMin.x) * (labelMax.y - labelMin.y) / 20) << "too few text pixels";
  const glm::ivec2 gapMin = px(-90, -60), gapMax = px(-10, 60);
  EXPECT_EQ(pixels.CountWhite(gapMin.x, gapMin.y, gapMax.x, gapMax.y), 0);
  renderer.DetachContext();
}

}  // namespace
