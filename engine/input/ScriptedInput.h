#pragma once
// Input written by hand for tests and the headless runner (--script FILE):
//
//   { "frameTime": 0.016667,
//     "events": [ {"frame": 10, "down": [270, 480]}, {"frame": 40, "move": [300, 480]},
//                 {"frame": 70, "up": [300, 480]},   {"frame": 80, "key": "A"} ] }
//
// "frame" is the frame the event belongs to, counted from 1 (Time::FrameCount() during that
// frame). Each event has exactly one action: "down", "move" or "up" with [x, y] in pixels of
// the picture from the bottom-left, "key" (pressed and released in that frame), "keyDown" or
// "keyUp" with a key name (see KeyName). "frameTime" (seconds, optional) is the fixed frame
// delta the runner should use. Events of one frame keep their written order.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/InputEvent.h"

namespace Engine {

class ScriptedInput {
 public:
  // Reads and checks a script; on failure returns false and Error() names the file, the
  // JSON path and what was expected. A failed load leaves the previous script in place.
  bool Load(const std::string& path);
  bool LoadFromString(std::string_view text, std::string_view sourceName);
  const std::string& Error() const { return _error; }

  // Queues into Input the events of `frame` (call before stepping that frame). Frames may
  // be fed in any order; each call feeds exactly that frame's events.
  void QueueFrame(long frame) const;

  std::optional<float> FrameTime() const { return _frameTime; }
  // The last frame that has an event (0 when there are none).
  long LastFrame() const { return _events.empty() ? 0 : _events.back().frame; }
  std::size_t EventCount() const { return _events.size(); }

 private:
  struct Timed {
    long frame;
    InputEvent event;
  };
  std::vector<Timed> _events;  // sorted by frame, stable
  std::optional<float> _frameTime;
  std::string _error;
};

}  // namespace Engine
