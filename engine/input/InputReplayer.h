#pragma once
// Plays back an InputRecorder file (--replay FILE): frame by frame, the recorded delta to
// step the loop with (instead of the clock) and the recorded events, queued into Input.
// Used as
//   float delta; while (replayer.NextFrame(delta)) loop.Step(delta);
// A replayed run is identical to the recorded one as long as the game is deterministic for
// the same deltas and input (same seed, same data). While replaying, do not also queue live
// device events.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/input/InputEvent.h"

namespace Engine {

class InputReplayer {
 public:
  // Reads the whole recording. On failure returns false, Error() names the file and line,
  // and the previously loaded recording (if any) stays.
  bool Load(const std::string& path);
  bool LoadFromString(std::string_view text, std::string_view sourceName);
  const std::string& Error() const { return _error; }

  // Queues the next frame's events and gives its delta; false once every frame was played.
  bool NextFrame(float& delta);
  void Rewind() { _nextFrame = 0; }

  // What the recorded run was started on (InputRecorder::Describe), by name; empty when the
  // recording does not say (older recordings).
  std::string_view Described(std::string_view name) const;

  std::size_t FrameCount() const { return _frames.size(); }
  std::size_t FramesPlayed() const { return _nextFrame; }
  bool Finished() const { return _nextFrame >= _frames.size(); }

 private:
  struct Frame {
    float delta;
    std::size_t firstEvent;
    std::size_t eventCount;
  };
  std::vector<Frame> _frames;
  std::vector<InputEvent> _events;
  std::vector<std::pair<std::string, std::string>> _described;
  std::size_t _nextFrame = 0;
  std::string _error;
};

}  // namespace Engine
