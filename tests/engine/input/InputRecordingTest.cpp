/*
 * Records input and frame deltas to a text file, replays them in a fresh scene and requires the
 * same end state down to the last bit. RecordRun and ReplayRun build the same scene with a
 * DragIntegrator, whose result depends on events, deltas and accumulated time, so a difference in
 * any of them shows. In both runs events are queued before Step, where the InputSystem turns them
 * into that frame's input. The other tests feed the replayer malformed text and check
 * frame-by-frame delivery and file errors.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputRecorder.h"
#include "engine/input/InputReplayer.h"
#include "engine/input/InputSystem.h"
#include "engine/loop/FrameLoop.h"

using namespace Engine;
using Type = InputEvent::Type;

namespace {

// Integrates pointer drags into a position, scaled by the frame delta so that a replay with
// other deltas would visibly differ.
class DragIntegrator : public Component {
 public:
  void Update() override {
    const glm::vec2 p = Input::PointerPosition();
    // Starting from the press position keeps the distance travelled since the previous drag out of
    // the sum.
    if (Input::PointerWentDown()) last = p;
    if (Input::PointerHeld()) {
      // A move of 10 pixels with a delta of 0.02 adds 10.2, so the same drag with another delta
      // gives another position.
      position += (p - last) * (1.0f + Time::Delta());
      last = p;
    }
    if (Input::PointerWentUp()) ++releases;
    // Adds an amount that depends on the time elapsed so far, which exposes a replay whose clock
    // drifts even if the drags agree.
    if (Input::KeyWentDown(Key::A)) position.x += 0.125f * static_cast<float>(Time::Now());
  }
  glm::vec2 position{0.0f};
  glm::vec2 last{0.0f};
  int releases = 0;
};

struct EndState {
  glm::vec2 position;
  int releases;
  double time;
};

// A few hundred frames of irregular deltas and drags, recorded to `path`.
EndState RecordRun(const std::string& path) {
  // Input is global state, so anything left by an earlier test would leak into the recording.
  Input::Reset();
  Scene scene;
  // This system takes the queued events at the start of a step; without it the integrator would
  // see no input.
  scene.GetOrAddSystem<InputSystem>();
  auto& integrator = scene.CreateNode("Drag").AddComponent<DragIntegrator>();
  FrameLoop loop(scene);
  InputRecorder recorder;
  EXPECT_TRUE(recorder.Open(path)) << recorder.Error();
  for (int frame = 0; frame < 300; ++frame) {
    // Swings between about 0.0127 and 0.0207 seconds, so no two neighbouring frames can be swapped
    // unnoticed.
    const float delta = 1.0f / 60.0f + 0.004f * std::sin(frame * 0.37f);
    const glm::vec2 p(100.0f + 3.3f * frame, 500.0f + 40.0f * std::cos(frame * 0.1f));
    // Presses fall on frames 5, 55, up to 255 and releases on 40, 90, up to 290, which makes six
    // complete drags in 300 frames.
    if (frame % 50 == 5) Input::Queue(InputEvent::Pointer(Type::PointerDown, p));
    if (frame % 3 == 0) Input::Queue(InputEvent::Pointer(Type::PointerMove, p + glm::vec2(0.1f, 0.7f)));
    if (frame % 50 == 40) Input::Queue(InputEvent::Pointer(Type::PointerUp, p));
    if (frame % 70 == 9) Input::Queue(InputEvent::KeyEvent(Type::KeyDown, Key::A));
    if (frame % 70 == 12) Input::Queue(InputEvent::KeyEvent(Type::KeyUp, Key::A));
    // Must come before Step, which consumes the queued events that belong to this frame.
    recorder.RecordFrame(delta);
    loop.Step(delta);
  }
  // Closes the file before it is read back, and reports whether that succeeded.
  EXPECT_TRUE(recorder.Close());
  return {integrator.position, integrator.releases, Time::Now()};
}

// Repeats the setup of RecordRun with the replayer as the only source of events and deltas.
// NextFrame queues one frame's events, sets the delta, and returns false once the recording is
// used up.
EndState ReplayRun(InputReplayer& replayer) {
  Input::Reset();
  Scene scene;
  scene.GetOrAddSystem<InputSystem>();
  auto& integrator = scene.CreateNode("Drag").AddComponent<DragIntegrator>();
  FrameLoop loop(scene);
  float delta = 0.0f;
  while (replayer.NextFrame(delta)) loop.Step(delta);
  return {integrator.position, integrator.releases, Time::Now()};
}

std::string TempPath(const char* name) { return (std::filesystem::temp_directory_path() / name).string(); }

TEST(InputRecordingTest, AReplayedRunEndsInExactlyTheRecordedState) {
  const std::string path = TempPath("rappel_input_recording_test.txt");
  const EndState recorded = RecordRun(path);
  EXPECT_EQ(recorded.releases, 6);
  // Guards against a trivial match: two runs that ignored all input would also be equal.
  EXPECT_NE(recorded.position, glm::vec2(0.0f));

  InputReplayer replayer;
  ASSERT_TRUE(replayer.Load(path)) << replayer.Error();
  EXPECT_EQ(replayer.FrameCount(), 300u);
  const EndState replayed = ReplayRun(replayer);
  EXPECT_TRUE(replayer.Finished());
  // Exact, not approximate: same deltas and events must give the same floats.
  EXPECT_EQ(replayed.position.x, recorded.position.x);
  EXPECT_EQ(replayed.position.y, recorded.position.y);
  EXPECT_EQ(replayed.releases, recorded.releases);
  EXPECT_EQ(replayed.time, recorded.time);
  std::filesystem::remove(path);
  Input::Reset();
}

TEST(InputRecordingTest, BadRecordingsAreRefusedWithFileAndLine) {
  struct Case {
    const char* text;
    const char* fragment;
  };
  const Case cases[] = {
      {"", "r.txt:1: empty file"},
      {"hello 1\n", "r.txt:1: not an input recording"},
      {"rappel-input 2\nframe 0.1\n", "r.txt:1: input recording version 2 is not supported"},
      {"rappel-input 1\ndown 1 2\n", "r.txt:2: event before the first frame"},
      {"rappel-input 1\nframe abc\n", "r.txt:2: expected \"frame DELTA\""},
      {"rappel-input 1\nframe -1\n", "r.txt:2: expected \"frame DELTA\""},
      {"rappel-input 1\nframe 0.1\n\nmove 1\n", "r.txt:4: expected \"move X Y\""},
      {"rappel-input 1\nframe 0.1\nup 1 nan\n", "r.txt:3: expected \"up X Y\""},
      {"rappel-input 1\nframe 0.1\nkey-down Q\n", "r.txt:3: expected \"key-down NAME\""},
      {"rappel-input 1\nframe 0.1\njump\n", "r.txt:3: unknown line \"jump\""},
      {"rappel-input 1\nframe 0.1 0.2\n", "r.txt:2: expected \"frame DELTA\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    InputReplayer replayer;
    EXPECT_FALSE(replayer.LoadFromString(c.text, "r.txt"));
    EXPECT_NE(replayer.Error().find(c.fragment), std::string::npos) << replayer.Error();
    // A refused recording leaves no frames behind, not even those parsed before the bad line.
    EXPECT_EQ(replayer.FrameCount(), 0u);
  }
  InputReplayer replayer;
  EXPECT_FALSE(replayer.Load("/nonexistent/recording.txt"));
  EXPECT_NE(replayer.Error().find("/nonexistent/recording.txt"), std::string::npos);
}

TEST(InputRecordingTest, ReplayerQueuesFrameByFrameAndToleratesCrlf) {
  Input::Reset();
  InputReplayer replayer;
  ASSERT_TRUE(replayer.LoadFromString(
      "rappel-input 1\r\nframe 0.5\r\ndown 1 2\r\nkey-down A\r\nframe 0.25\r\n", "r.txt"))
      << replayer.Error();
  float delta = 0.0f;
  ASSERT_TRUE(replayer.NextFrame(delta));
  // 0.5 and 0.25 are exact in binary, so plain equality is enough.
  EXPECT_EQ(delta, 0.5f);
  // There is no scene here, so the test itself turns the queued events into the frame's input.
  Input::BeginFrame();
  EXPECT_TRUE(Input::PointerWentDown());
  EXPECT_TRUE(Input::KeyWentDown(Key::A));
  ASSERT_TRUE(replayer.NextFrame(delta));
  EXPECT_EQ(delta, 0.25f);
  // The second frame has no events and BeginFrame emptied the queue, so nothing of the first frame
  // is delivered twice.
  EXPECT_TRUE(Input::PendingEvents().empty());
  EXPECT_FALSE(replayer.NextFrame(delta));
  Input::Reset();
}

TEST(InputRecordingTest, RecorderReportsAnUnwritableFile) {
  InputRecorder recorder;
  EXPECT_FALSE(recorder.Open("/nonexistent/dir/rec.txt"));
  EXPECT_NE(recorder.Error().find("/nonexistent/dir/rec.txt"), std::string::npos);
  recorder.RecordFrame(0.1f);  // harmless while closed
  EXPECT_EQ(recorder.FramesRecorded(), 0);
}

}  // namespace
