// The music icons drawn by the real renderer at the 52-pixel size of a settings switch: the
// parts that make them read as two beamed notes (two heads, two stems, the beam, the space
// between the notes) and the stroke of the "off" icon land on their own pixels.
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
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

using namespace Engine;

namespace {

constexpr float kIconPixels = 52.0f;

// The icons' own square is [-1, 1] on both axes; on screen a unit is half the icon.
struct IconPoint {
  const char* part;
  glm::vec2 at;
};

RectTransform& AddBox(Scene& scene, Node& parent, glm::vec2 size, glm::vec2 anchored) {
  Node& node = scene.CreateNode("Box", &parent);
  auto& rect = node.AddComponent<RectTransform>();
  rect.sizeDelta = size;
  rect.SetAnchoredPosition(anchored);
  return rect;
}

TEST(UiIconsDisplay, MusicIconsReadAtSwitchSize) {
  std::string error;
  WindowOptions options;
  options.width = 540;  // the canvas's reference width: one reference pixel is one pixel
  options.height = 960;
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
  canvasNode.AddComponent<Canvas>();

  // White icons on black: "on" left of the centre, "off" right of it.
  AddBox(scene, canvasNode, {540, 960}, {0, 0}).GetNode().AddComponent<Image>().color = {0, 0, 0, 1};
  const glm::vec2 onCentre(-60, 0), offCentre(60, 0);
  AddBox(scene, canvasNode, glm::vec2(kIconPixels), onCentre).GetNode().AddComponent<Image>().icon =
      ImageIcon::MusicOn;
  AddBox(scene, canvasNode, glm::vec2(kIconPixels), offCentre).GetNode().AddComponent<Image>().icon =
      ImageIcon::MusicOff;

  FrameLoop loop(scene);
  loop.Run(2);
  std::vector<std::uint8_t> rgba;
  glm::ivec2 size(0);
  ASSERT_TRUE(renderer.ReadPixels(rgba, size));
  ASSERT_EQ(size, glm::ivec2(540, 960));
  // Brightness of the pixel under an icon point.
  auto brightness = [&](glm::vec2 centre, glm::vec2 at) {
    const glm::vec2 pixel = glm::vec2(size) * 0.5f + centre + at * (kIconPixels * 0.5f);
    const std::uint8_t* p =
        &rgba[(static_cast<std::size_t>(pixel.y) * size.x + static_cast<int>(pixel.x)) * 4];
    return (p[0] + p[1] + p[2]) / 3;
  };

  const IconPoint ink[] = {{"left head", {-0.46f, -0.6f}},
                           {"right head", {0.42f, -0.44f}},
                           {"left stem", {-0.24f, -0.1f}},
                           {"right stem", {0.64f, 0.0f}},
                           {"beam", {0.2f, 0.7f}}};
  const IconPoint paper[] = {{"between the notes", {0.2f, -0.1f}},
                             {"under the left head", {-0.46f, -0.95f}},
                             {"above the beam", {-0.5f, 0.9f}}};
  for (const IconPoint& p : ink) {
    SCOPED_TRACE(p.part);
    EXPECT_GT(brightness(onCentre, p.at), 200);
    EXPECT_GT(brightness(offCentre, p.at), 200);
  }
  for (const IconPoint& p : paper) {
    SCOPED_TRACE(p.part);
    EXPECT_LT(brightness(onCentre, p.at), 40);
  }
  // The stroke runs from the top-left to the bottom-right across empty places of the notes.
  for (glm::vec2 onStroke : {glm::vec2(-0.6f, 0.6f), glm::vec2(0.2f, -0.2f)}) {
    SCOPED_TRACE(onStroke.x);
    EXPECT_LT(brightness(onCentre, onStroke), 40);
    EXPECT_GT(brightness(offCentre, onStroke), 200);
  }
  renderer.DetachContext();
}

}  // namespace
