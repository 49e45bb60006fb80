#pragma once
// Records a run's input (--record FILE): per frame, the real frame delta the loop was given
// and the events queued for that frame, so that InputReplayer can play the run again
// exactly. Call RecordFrame(delta) just before FrameLoop::Step(delta).
//
// The file is text, one line each, versioned by its first line:
//   rappel-input 1
//   run level 3              (run NAME VALUE: what the run was started on, before any frame;
//                             a replay on another says so)
//   frame 0.016667001        (the delta, printed so that it reads back to the same float)
//   down 270 480             (down/up/move x y: pixels of the picture from the bottom-left)
//   key-down A               (key-down/key-up NAME)
// Lines are written as frames run and flushed on Close, so a crash keeps what was recorded.
#include <cstdio>
#include <string>
#include <string_view>

namespace Engine {

class InputRecorder {
 public:
  InputRecorder() = default;
  ~InputRecorder() { Close(); }
  InputRecorder(const InputRecorder&) = delete;
  InputRecorder& operator=(const InputRecorder&) = delete;

  // Creates (replaces) the file. False, with Error() naming the file, when it cannot.
  bool Open(const std::string& path);
  bool IsOpen() const { return _file != nullptr; }
  // Notes what the run was started on ("level", "3"): before the first frame; the value is
  // one word.
  void Describe(std::string_view name, std::string_view value);
  // Writes one frame: `delta` and Input::PendingEvents().
  void RecordFrame(float delta);
  // Flushes and closes; false if anything failed to write.
  bool Close();
  const std::string& Error() const { return _error; }
  long FramesRecorded() const { return _frames; }

  static constexpr const char* kHeader = "rappel-input";
  static constexpr int kVersion = 1;

 private:
  std::FILE* _file = nullptr;
  std::string _path;
  std::string _error;
  long _frames = 0;
  bool _writeFailed = false;
};

}  // namespace Engine
