// Touch input: the press, drag steps and release the pointer's per-frame states turn into.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/loop/FrameLoop.h"
#include "engine/render/Camera.h"
#include "game/character/input/InputHandler.h"

using Engine::InputEvent;
using Gameplay::Character::InputHandler;
using Gameplay::Character::InputResult;

namespace {

// No expectation here depends on the frame length: the movements are compared per step, not per
// second.
constexpr float kFrame = 0.125f;

// Records what the handler's events deliver. The journal keeps the order in which they are raised,
// and the drags list keeps the payload of each drag.
struct TouchInputTest : testing::Test {
  Engine::Scene scene;
  Engine::FrameLoop loop{scene};
  Engine::Camera* camera = nullptr;
  InputHandler* handler = nullptr;
  std::vector<std::string> journal;
  std::vector<InputResult> drags;

  // The input queue is static, so it is emptied first in case an earlier test left events behind.
  // The camera gets its pixel size before the handler is created, because the handler keeps the
  // ratio it finds then, 1920 / 1080.
  TouchInputTest() {
    Engine::Input::Reset();
    scene.GetOrAddSystem<Engine::InputSystem>();
    camera = &scene.CreateNode("Camera").AddComponent<Engine::Camera>();
    camera->SetPixelSize({1080, 1920});
    handler = &scene.CreateNode("Input").AddComponent<InputHandler>();
    InputHandler::OnDown.Subscribe([this] { journal.push_back("down"); });
    InputHandler::OnDrag.Subscribe([this](InputResult result) {
      journal.push_back("drag");
      drags.push_back(result);
    });
    InputHandler::OnUp.Subscribe([this] { journal.push_back("up"); });
  }
  // The three events are static and outlive the fixture. Their lambdas capture this, so without
  // the clearing a later test would call into a destroyed object.
  ~TouchInputTest() override {
    InputHandler::OnDown.Clear();
    InputHandler::OnDrag.Clear();
    InputHandler::OnUp.Clear();
    Engine::Input::Reset();
  }

  // Queuing alone raises nothing. The handler reacts in the next Step, so several events queued
  // before one Step count as a single frame.
  void Queue(InputEvent::Type type, glm::vec2 position) {
    Engine::Input::Queue(InputEvent::Pointer(type, position));
  }
  void Step() { loop.Step(kFrame); }
};

TEST_F(TouchInputTest, ADragStepCarriesPixelsSincePressAndFrameAndTheFrameMovementInScreenHeights) {
  Queue(InputEvent::Type::PointerDown, {100, 200});
  Step();
  EXPECT_EQ(journal, (std::vector<std::string>{"down"}));
  EXPECT_EQ(handler->DownPosition(), glm::vec3(100, 200, 0));
  EXPECT_EQ(handler->LastPosition(), glm::vec3(100, 200, 0));

  Queue(InputEvent::Type::PointerMove, {130, 180});
  Step();
  ASSERT_EQ(drags.size(), 1u);
  EXPECT_EQ(drags[0].DownDifference, glm::vec3(30, -20, 0));
  EXPECT_EQ(drags[0].LastMouseDifference, glm::vec2(30, -20));
  // Both axes are divided by the width and then by the ratio: 30 / 1080 / (1920 / 1080) = 30 /
  // 1920 = 0.015625, and -20 / 1920 = -0.0104167. On this screen that is a fraction of its height.
  EXPECT_NEAR(drags[0].LastNormalizedDifference.x, 0.015625f, 1e-6f);
  EXPECT_NEAR(drags[0].LastNormalizedDifference.y, -0.0104167f, 1e-6f);
  EXPECT_EQ(handler->LastPosition(), glm::vec3(130, 180, 0));

  // The next step measures from the last one; the press position stays.
  Queue(InputEvent::Type::PointerMove, {140, 180});
  Step();
  ASSERT_EQ(drags.size(), 2u);
  // From the press at 100, 200 the pointer is now 40 right and 20 up, while the last step moved it
  // from 130 to 140, so 10.
  EXPECT_EQ(drags[1].DownDifference, glm::vec3(40, -20, 0));
  EXPECT_EQ(drags[1].LastMouseDifference, glm::vec2(10, 0));

  // A new press starts from zero again.
  Queue(InputEvent::Type::PointerUp, {140, 180});
  Step();
  Queue(InputEvent::Type::PointerDown, {10, 10});
  Step();
  // A press raises no drag, so the drags list has no entry for it and the zeros are read from
  // LastResult. Values kept from the earlier touch would show here.
  EXPECT_EQ(handler->LastResult().DownDifference, glm::vec3(0));
  EXPECT_EQ(handler->LastResult().LastMouseDifference, glm::vec2(0));
  EXPECT_EQ(handler->LastResult().LastNormalizedDifference, glm::vec2(0));
  EXPECT_EQ(handler->DownPosition(), glm::vec3(10, 10, 0));
}

TEST_F(TouchInputTest, APointerHeldStillDragsEveryFrameBetweenPressAndRelease) {
  Step();  // nothing pressed: nothing raised
  EXPECT_TRUE(journal.empty());
  Queue(InputEvent::Type::PointerDown, {50, 60});
  Step();
  // No event is queued for these two frames, yet each raises a drag: the handler goes by the
  // pointer being down, not by movement. The release frame raises an up without a drag.
  Step();
  Step();
  Queue(InputEvent::Type::PointerUp, {50, 60});
  Step();
  Step();
  EXPECT_EQ(journal, (std::vector<std::string>{"down", "drag", "drag", "up"}));
  for (const InputResult& drag : drags) {
    EXPECT_EQ(drag.DownDifference, glm::vec3(0));
    EXPECT_EQ(drag.LastMouseDifference, glm::vec2(0));
    EXPECT_EQ(drag.LastNormalizedDifference, glm::vec2(0));
  }
}

TEST_F(TouchInputTest, QuickTapsWithinOneFrameKeepPressAndReleasePaired) {
  // A tap shorter than a frame: the release must follow, or listeners would think the finger
  // is still down.
  Queue(InputEvent::Type::PointerDown, {5, 5});
  Queue(InputEvent::Type::PointerUp, {5, 5});
  Step();
  EXPECT_EQ(journal, (std::vector<std::string>{"down", "up"}));
  Step();
  EXPECT_EQ(journal.size(), 2u);

  // Release then press within one frame: a new press, and the finger is down again.
  journal.clear();
  Queue(InputEvent::Type::PointerDown, {5, 5});
  Step();
  Queue(InputEvent::Type::PointerUp, {5, 5});
  Queue(InputEvent::Type::PointerDown, {20, 5});
  // The frame begins and ends with the finger down, so it raises a second down and no up. The
  // following frame has no new event and raises a drag measured from 20, 5.
  Step();
  Step();
  EXPECT_EQ(journal, (std::vector<std::string>{"down", "down", "drag"}));
  EXPECT_EQ(handler->DownPosition(), glm::vec3(20, 5, 0));
}

TEST_F(TouchInputTest, AResizedScreenKeepsTheFirstRatioAndReadsTheWidthAnew) {
  Queue(InputEvent::Type::PointerDown, {0, 0});
  Step();
  // The size changes in the middle of a touch, so the first drag shows that the width is read at
  // each drag and not remembered from the press.
  camera->SetPixelSize({1920, 1080});  // turned to landscape
  Queue(InputEvent::Type::PointerMove, {108, 54});
  Step();
  Queue(InputEvent::Type::PointerUp, {108, 54});
  Step();
  Queue(InputEvent::Type::PointerDown, {0, 0});  // a new touch on the resized screen
  Step();
  Queue(InputEvent::Type::PointerMove, {108, 54});
  Step();
  ASSERT_EQ(drags.size(), 2u);
  // 108 px of a 1920 px width, over the 1920 / 1080 the handler was created with.
  const float ratio = 1920.0f / 1080.0f;
  for (const InputResult& drag : drags) {
    // 108 / 1920 / 1.7778 = 0.0316. With a ratio recomputed for landscape, 1080 / 1920, it would
    // be 0.1. The second touch gives the same number, so a new press doesn't refresh the ratio
    // either.
    EXPECT_NEAR(drag.LastNormalizedDifference.x, 108.0f / 1920.0f / ratio, 1e-6f);
    EXPECT_NEAR(drag.LastNormalizedDifference.y, 54.0f / 1920.0f / ratio, 1e-6f);
  }
  EXPECT_NEAR(handler->Ratio(), ratio, 1e-6f);
}

}  // namespace
