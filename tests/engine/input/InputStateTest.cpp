/*
 * Checks how queued events become per-frame input flags. Input::Queue collects events, and
 * Input::BeginFrame applies them in order, sets the down and up edges for that one frame and
 * carries held state and position forward. The tests first call BeginFrame themselves, then let an
 * InputSystem do it inside a FrameLoop, and finally check that repeated frames allocate no memory.
 * Because Input is global, the fixture resets it before and after each test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/loop/FrameLoop.h"
#include "support/AllocationCounter.h"

using namespace Engine;
using Type = InputEvent::Type;

namespace {

// Down and up are edges that last one frame; held is the state after all the frame's events were
// applied.
struct Flags {
  bool down, held, up;
};

// The two lists run in parallel: expected needs an entry for each entry of frames, because the
// loop indexes it by frame number.
struct PointerCase {
  const char* name;
  std::vector<std::vector<Type>> frames;  // events queued before each frame
  std::vector<Flags> expected;            // flags seen in each frame
};

class InputStateTest : public testing::Test {
 protected:
  void SetUp() override { Input::Reset(); }
  void TearDown() override { Input::Reset(); }
};

TEST_F(InputStateTest, PointerEdgesComeFromTheFramesEvents) {
  // Edges come from the events, not from comparing held between frames. A press and release in one
  // frame sets down and up while held ends false, and a release followed by a press sets all
  // three.
  const PointerCase cases[] = {
      {"press, hold, release",
       {{Type::PointerDown}, {}, {}, {Type::PointerUp}, {}},
       {{true, true, false},
        {false, true, false},
        {false, true, false},
        {false, false, true},
        {false, false, false}}},
      {"press and release in one frame",
       {{Type::PointerDown, Type::PointerUp}, {}},
       {{true, false, true}, {false, false, false}}},
      {"release then press in one frame",
       {{Type::PointerDown}, {Type::PointerUp, Type::PointerDown}, {}},
       {{true, true, false}, {true, true, true}, {false, true, false}}},
      {"a second down while held is no new press",
       {{Type::PointerDown}, {Type::PointerDown}, {Type::PointerUp}},
       {{true, true, false}, {false, true, false}, {false, false, true}}},
      {"an up without a press is ignored",
       {{Type::PointerUp}, {Type::PointerMove}},
       {{false, false, false}, {false, false, false}}},
  };
  for (const PointerCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The third case ends with the pointer held. Without a reset, the first press of the fourth
    // would count as a repeated down and give no edge.
    Input::Reset();
    for (std::size_t f = 0; f < c.frames.size(); ++f) {
      for (Type type : c.frames[f]) Input::Queue(InputEvent::Pointer(type, {10.0f, 20.0f}));
      Input::BeginFrame();
      SCOPED_TRACE("frame " + std::to_string(f));
      EXPECT_EQ(Input::PointerWentDown(), c.expected[f].down);
      EXPECT_EQ(Input::PointerHeld(), c.expected[f].held);
      EXPECT_EQ(Input::PointerWentUp(), c.expected[f].up);
    }
  }
}

TEST_F(InputStateTest, PositionIsTheLastEventsAndStaysWhenNothingMoves) {
  Input::Queue(InputEvent::Pointer(Type::PointerDown, {1.0f, 2.0f}));
  Input::Queue(InputEvent::Pointer(Type::PointerMove, {5.0f, 6.0f}));
  Input::BeginFrame();
  EXPECT_EQ(Input::PointerPosition(), glm::vec2(5.0f, 6.0f));
  // A frame without events keeps the position but replaces the event list with an empty one.
  Input::BeginFrame();
  EXPECT_EQ(Input::PointerPosition(), glm::vec2(5.0f, 6.0f));
  EXPECT_EQ(Input::FrameEvents().size(), 0u);
}

TEST_F(InputStateTest, KeysFollowTheSameEdgeRules) {
  // A is tapped within the frame and Left stays down, so one frame covers both outcomes.
  Input::Queue(InputEvent::KeyEvent(Type::KeyDown, Key::A));
  Input::Queue(InputEvent::KeyEvent(Type::KeyUp, Key::A));
  Input::Queue(InputEvent::KeyEvent(Type::KeyDown, Key::Left));
  Input::BeginFrame();
  EXPECT_TRUE(Input::KeyWentDown(Key::A));
  EXPECT_TRUE(Input::KeyWentUp(Key::A));
  EXPECT_FALSE(Input::KeyHeld(Key::A));
  EXPECT_TRUE(Input::KeyWentDown(Key::Left));
  EXPECT_TRUE(Input::KeyHeld(Key::Left));
  EXPECT_FALSE(Input::KeyHeld(Key::Right));
  EXPECT_FALSE(Input::KeyHeld(Key::Unknown));
  // Unknown and a raw value of 200 must simply read as not held.
  EXPECT_FALSE(Input::KeyHeld(static_cast<Key>(200)));

  // The edges of the previous frame are gone, while Left is still held because no key-up arrived.
  Input::BeginFrame();
  EXPECT_FALSE(Input::KeyWentDown(Key::Left));
  EXPECT_TRUE(Input::KeyHeld(Key::Left));
  EXPECT_FALSE(Input::KeyWentUp(Key::A));
}

TEST_F(InputStateTest, KeyNamesRoundTrip) {
  // Runs from 1 up to, but not including, Count, so a key added without a matching name fails
  // here.
  for (int i = 1; i < static_cast<int>(Key::Count); ++i) {
    const Key key = static_cast<Key>(i);
    EXPECT_EQ(KeyFromName(KeyName(key)), key) << KeyName(key);
  }
  EXPECT_EQ(KeyFromName("Unknown"), Key::Unknown);
  // Names are case-sensitive: only "A" means Key::A.
  EXPECT_EQ(KeyFromName("a"), Key::Unknown);
}

// Input flags must be ready before any component's Update reads them.
class PressProbe : public Component {
 public:
  void Update() override {
    if (Input::PointerWentDown()) ++downs;
    if (Input::PointerHeld()) ++heldFrames;
  }
  int downs = 0;
  int heldFrames = 0;
};

TEST_F(InputStateTest, InputSystemBeginsTheFrameBeforeUpdate) {
  Scene scene;
  scene.GetOrAddSystem<InputSystem>();
  auto& probe = scene.CreateNode("Probe").AddComponent<PressProbe>();
  FrameLoop loop(scene);
  // Runs one frame without input first, so the probe is started and has counted nothing when the
  // press arrives.
  loop.Step(1.0f / 60.0f);
  Input::Queue(InputEvent::Pointer(Type::PointerDown, {0.0f, 0.0f}));
  // The first of the three frames sees the press and all three see it held. If the system ran
  // after Update, the probe would learn of the press a frame late and count only two.
  loop.Run(3);
  EXPECT_EQ(probe.downs, 1);
  EXPECT_EQ(probe.heldFrames, 3);
}

TEST_F(InputStateTest, SteadyFramesWithEventsDoNotAllocate) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the allocation counter is compiled out under ASan";
#else
  // Odd frames press and even frames release, so the pointer path changes state each time, while
  // the key-down repeats on a key that is already held.
  auto frame = [](int i) {
    Input::Queue(InputEvent::Pointer(i % 2 ? Type::PointerDown : Type::PointerUp, {1.0f * i, 2.0f}));
    Input::Queue(InputEvent::Pointer(Type::PointerMove, {1.0f * i, 3.0f}));
    Input::Queue(InputEvent::KeyEvent(Type::KeyDown, Key::A));
    Input::BeginFrame();
  };
  // Lets the event buffers grow to their working size before counting starts.
  for (int i = 0; i < 4; ++i) frame(i);
  ::Test::AllocationCounter counter;
  for (int i = 0; i < 100; ++i) frame(i);
  EXPECT_EQ(counter.Count(), 0u);
#endif
}

}  // namespace
