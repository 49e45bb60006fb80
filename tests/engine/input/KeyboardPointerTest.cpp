/*
 * Checks that Space and the arrow keys drive a pointer as a finger would. The fixture's Frame
 * helper plays one frame: it queues keys in the global Input, lets the pointer add its own events
 * to that same queue, and returns those. Key and press state carries over between frames, so each
 * test is a sequence whose order matters. Input is shared by all tests, so it is reset before and
 * after each one.
 */
#include "engine/input/KeyboardPointer.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/input/Input.h"

using Engine::InputEvent;
using Engine::Key;
using Type = Engine::InputEvent::Type;

namespace {

constexpr glm::vec2 kScreen{540, 960};

struct KeyboardPointerTest : testing::Test {
  Engine::KeyboardPointer pointer;
  void SetUp() override { Engine::Input::Reset(); }
  void TearDown() override { Engine::Input::Reset(); }

  // One frame: the given key events queued, the pointer fed, the queue's pointer events back.
  std::vector<InputEvent> Frame(std::vector<InputEvent> keys, float delta = 0.1f) {
    for (const InputEvent& key : keys) Engine::Input::Queue(key);
    pointer.Feed(Engine::Input::PendingEvents(), kScreen, delta);
    std::vector<InputEvent> produced;
    // The queue still holds the keys that were put in, so they are filtered out to leave just what
    // the pointer produced.
    for (const InputEvent& event : Engine::Input::PendingEvents())
      if (event.type != Type::KeyDown && event.type != Type::KeyUp) produced.push_back(event);
    // Takes up the queued events, which updates PointerHeld and keeps them out of the next frame.
    // The results must be copied before this.
    Engine::Input::BeginFrame();
    return produced;
  }
  static InputEvent Down(Key key) { return InputEvent::KeyEvent(Type::KeyDown, key); }
  static InputEvent Up(Key key) { return InputEvent::KeyEvent(Type::KeyUp, key); }
};

}  // namespace

TEST_F(KeyboardPointerTest, SpacePressesAtThePressPointArrowsDragAndReleaseLetsGo) {
  const glm::vec2 press = pointer.pressPoint * kScreen;
  EXPECT_EQ(Frame({Down(Key::Space)}), (std::vector{InputEvent::Pointer(Type::PointerDown, press)}));
  EXPECT_TRUE(Engine::Input::PointerHeld());

  // The drag speed is in screen widths per second, and 0.1 is the default frame time of Frame.
  const float step = pointer.dragSpeed * kScreen.x * 0.1f;
  const auto right = Frame({Down(Key::Right)});
  ASSERT_EQ(right.size(), 1u);
  EXPECT_EQ(right[0].type, Type::PointerMove);
  EXPECT_NEAR(right[0].position.x, press.x + step, 1e-3f);
  EXPECT_EQ(right[0].position.y, press.y);
  EXPECT_EQ(Frame({}).size(), 1u);  // still held: still moving
  EXPECT_TRUE(Frame({Up(Key::Right)}).empty());

  const auto release = Frame({Up(Key::Space)});
  ASSERT_EQ(release.size(), 1u);
  EXPECT_EQ(release[0].type, Type::PointerUp);
  // Two steps: the frame that pressed Right and the empty one after it. The frame that released
  // Right added none.
  EXPECT_NEAR(release[0].position.x, press.x + 2 * step, 1e-3f);
  EXPECT_FALSE(Engine::Input::PointerHeld());
}

TEST_F(KeyboardPointerTest, ArrowsWithoutSpaceMoveNothingAndBothArrowsCancel) {
  EXPECT_TRUE(Frame({Down(Key::Left)}).empty());
  // Left was never released, so it is still held from the frame before and meets Right here.
  EXPECT_TRUE(Frame({Down(Key::Space), Down(Key::Right)}).size() == 1u);  // the press; the arrows cancel
  EXPECT_TRUE(Frame({}).empty());
}

TEST_F(KeyboardPointerTest, TheDragStopsAtTheScreenEdge) {
  Frame({Down(Key::Space), Down(Key::Left)});
  for (int i = 0; i < 30; ++i) Frame({});
  const auto events = Frame({});
  // Even at the edge a held arrow yields a move event, with its position clamped to exactly 0.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].position.x, 0.0f);
}

TEST_F(KeyboardPointerTest, ATapWithinOneFrameStillPressesAndReleases) {
  const auto events = Frame({Down(Key::Space), Up(Key::Space)});
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].type, Type::PointerDown);
  EXPECT_EQ(events[1].type, Type::PointerUp);
  EXPECT_FALSE(pointer.IsPressed());
}

// While a card's buttons have the keys, Space presses a button, not the screen: no new press
// and no drag; a press from before still lets go with Space.
TEST_F(KeyboardPointerTest, StandingAsideStartsNoPressButStillReleases) {
  Frame({Down(Key::Space)});
  // Set while Space is still down, so the press from before has to be finished under the new
  // setting.
  pointer.standAside = true;
  EXPECT_TRUE(Frame({Down(Key::Right)}).empty()) << "no drag";
  const auto release = Frame({Up(Key::Space), Up(Key::Right)});
  ASSERT_EQ(release.size(), 1u);
  EXPECT_EQ(release[0].type, Type::PointerUp);
  EXPECT_TRUE(Frame({Down(Key::Space)}).empty()) << "no new press";
  EXPECT_FALSE(pointer.IsPressed());
}
