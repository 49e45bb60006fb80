#pragma once
// A scene with a canvas and helpers to add UI nodes and drive the pointer, for UI tests.
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/loop/FrameLoop.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace UiTest {

class UiSceneTest : public testing::Test {
 protected:
  void SetUp() override {
    Engine::Input::Reset();
    system = &scene.GetOrAddSystem<Engine::UiSystem>();
    system->SetScreenSize({540.0f, 960.0f});
    canvasNode = &scene.CreateNode("Canvas");
    canvas = &canvasNode->AddComponent<Engine::Canvas>();
  }
  void TearDown() override { Engine::Input::Reset(); }

  // A node with a RectTransform under `parent` (the canvas when null).
  Engine::RectTransform& AddRect(const char* name, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pivot,
                                 glm::vec2 sizeDelta, glm::vec2 anchored, Engine::Node* parent = nullptr) {
    Engine::Node& node = scene.CreateNode(name, parent ? parent : canvasNode);
    auto& rect = node.AddComponent<Engine::RectTransform>();
    rect.SetAnchors(anchorMin, anchorMax);
    rect.pivot = pivot;
    rect.sizeDelta = sizeDelta;
    rect.SetAnchoredPosition(anchored);
    return rect;
  }
  // A centred box of `size` at `anchored` from the screen's centre.
  Engine::RectTransform& AddBox(const char* name, glm::vec2 size, glm::vec2 anchored = glm::vec2(0.0f),
                                Engine::Node* parent = nullptr) {
    return AddRect(name, glm::vec2(0.5f), glm::vec2(0.5f), glm::vec2(0.5f), size, anchored, parent);
  }

  void Frame(float delta = 1.0f / 60.0f) { loop.Step(delta); }
  void Queue(Engine::InputEvent::Type type, glm::vec2 position) {
    Engine::Input::Queue(Engine::InputEvent::Pointer(type, position));
  }

  Engine::Scene scene;
  Engine::FrameLoop loop{scene};
  Engine::UiSystem* system = nullptr;
  Engine::Node* canvasNode = nullptr;
  Engine::Canvas* canvas = nullptr;
};

}  // namespace UiTest
