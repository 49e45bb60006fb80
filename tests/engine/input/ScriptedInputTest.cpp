/*
 * Checks input scripts written as JSON, where each event names a frame and one action. Loading
 * parses and validates the text, QueueFrame puts one frame's events into the global Input queue,
 * and Input::BeginFrame then makes them visible as flags and positions. The tests cover delivery
 * order, the wording and path of error messages, and that a failed load leaves the earlier script
 * in place.
 */
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"

using namespace Engine;
using Type = InputEvent::Type;

namespace {

class ScriptedInputTest : public testing::Test {
 protected:
  // Input is global, so each test starts and ends with no keys, pointer state or queued events.
  void SetUp() override { Input::Reset(); }
  void TearDown() override { Input::Reset(); }
};

TEST_F(ScriptedInputTest, FeedsEachFramesEventsInWrittenOrder) {
  ScriptedInput script;
  // The entries are deliberately out of frame order. Events are picked by frame number, but the
  // two for frame 3 keep their written order, up before down.
  ASSERT_TRUE(script.LoadFromString(R"({ "frameTime": 0.02, "events": [
      {"frame": 3, "up": [300, 480]},
      {"frame": 1, "down": [270, 480]},
      {"frame": 2, "move": [280, 480]},
      {"frame": 3, "down": [10, 20]},
      {"frame": 4, "key": "A"},
      {"frame": 5, "keyDown": "Left"} ]})",
                                    "test.json"))
      << script.Error();
  // FrameTime can be empty, so it is checked before it is dereferenced.
  ASSERT_TRUE(script.FrameTime());
  EXPECT_FLOAT_EQ(*script.FrameTime(), 0.02f);
  // The highest frame number used by an event, not the number of entries.
  EXPECT_EQ(script.LastFrame(), 5);

  // Only queues the events; the flags change in the BeginFrame that follows.
  script.QueueFrame(1);
  Input::BeginFrame();
  EXPECT_TRUE(Input::PointerWentDown());
  EXPECT_EQ(Input::PointerPosition(), glm::vec2(270.0f, 480.0f));
  script.QueueFrame(2);
  Input::BeginFrame();
  EXPECT_EQ(Input::PointerPosition(), glm::vec2(280.0f, 480.0f));
  script.QueueFrame(3);  // up, then a new down: both edges, still held
  Input::BeginFrame();
  EXPECT_TRUE(Input::PointerWentUp());
  EXPECT_TRUE(Input::PointerWentDown());
  EXPECT_TRUE(Input::PointerHeld());
  script.QueueFrame(4);  // "key" taps within the frame
  Input::BeginFrame();
  EXPECT_TRUE(Input::KeyWentDown(Key::A));
  EXPECT_TRUE(Input::KeyWentUp(Key::A));
  script.QueueFrame(5);
  Input::BeginFrame();
  // Frame 6 has no events. Left is still held because "keyDown", unlike "key", adds no release.
  script.QueueFrame(6);
  Input::BeginFrame();
  EXPECT_TRUE(Input::KeyHeld(Key::Left));
}

TEST_F(ScriptedInputTest, ErrorsNameTheSourceAndThePath) {
  struct Case {
    const char* text;
    const char* fragment;
  };
  // Paths name the offending element from zero, so /events/1 is the second event. In the first
  // case the text is 14 characters long and the error is at column 15, just past its end. Frame
  // numbers are whole and start at one, so 0 and 1.5 are both refused. Unknown fields are errors
  // too, which catches a misspelling such as "frametime".
  const Case cases[] = {
      {"{ \"events\": [ ", "s.json: /events/0: not valid JSON at line 1, column 15"},
      {"[1]", "s.json: /: expected an object"},
      {"{}", "s.json: /events: expected an array"},
      {R"({"events": [], "frametime": 1})", "s.json: /frametime: unknown field"},
      {R"({"frameTime": -1, "events": []})", "s.json: /frameTime: expected a number"},
      {R"({"events": [ 5 ]})", "s.json: /events/0: expected an object"},
      {R"({"events": [ {"down": [1, 2]} ]})", "s.json: /events/0/frame: expected a frame number"},
      {R"({"events": [ {"frame": 0, "down": [1, 2]} ]})", "/events/0/frame"},
      {R"({"events": [ {"frame": 1.5, "down": [1, 2]} ]})", "/events/0/frame"},
      {R"({"events": [ {"frame": 1, "down": [1]} ]})", "s.json: /events/0/down: expected [x, y]"},
      {R"({"events": [ {"frame": 1, "up": "here"} ]})", "/events/0/up: expected [x, y]"},
      // Numbers beyond a double end the parse; beyond a float they would be infinite pixels.
      {R"({"events": [ {"frame": 1e400, "key": "A"} ]})",
       "s.json: /events/0/frame: not valid JSON at line 1, column 28: the number 1e400 is too large"},
      {R"({"events": [ {"frame": 1, "down": [1e39, 2]} ]})", "s.json: /events/0/down: expected [x, y]"},
      {R"({"events": [ {"frame": 1, "key": "Q"} ]})", "/events/0/key: unknown key \"Q\""},
      {R"({"events": [ {"frame": 1, "key": 3} ]})", "/events/0/key: expected a key name"},
      {R"({"events": [ {"frame": 1, "tap": [1, 2]} ]})", "/events/0/tap: unknown field"},
      {R"({"events": [ {"frame": 1} ]})", "/events/0: expected exactly one action"},
      {R"({"events": [ {"frame": 1, "down": [1, 2]}, {"frame": 2, "down": [1, 2], "up": [1, 2]} ]})",
       "/events/1: expected exactly one action"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ScriptedInput script;
    EXPECT_FALSE(script.LoadFromString(c.text, "s.json"));
    // Searches for a fragment, so some cases leave out the source name at the front.
    EXPECT_NE(script.Error().find(c.fragment), std::string::npos) << script.Error();
  }
}

TEST_F(ScriptedInputTest, AFailedLoadKeepsThePreviousScript) {
  ScriptedInput script;
  ASSERT_TRUE(script.LoadFromString(R"({"events": [ {"frame": 2, "down": [1, 2]} ]})", "good.json"));
  // Valid JSON, but the event has no action. The new script must be checked in full before it
  // replaces the old one.
  EXPECT_FALSE(script.LoadFromString(R"({"events": [ {"frame": 2} ]})", "bad.json"));
  EXPECT_EQ(script.EventCount(), 1u);
  // A file that cannot be opened also leaves the script alone, and the error now describes this
  // latest failure.
  EXPECT_FALSE(script.Load("/nonexistent/dir/script.json"));
  EXPECT_NE(script.Error().find("/nonexistent/dir/script.json"), std::string::npos);
  EXPECT_EQ(script.EventCount(), 1u);
}

}  // namespace
