/*
 * Writes a run's frame deltas and pending input events as text lines to one open file. Open writes
 * the header, Describe the run lines, RecordFrame a frame line followed by its events. A failed
 * write does not interrupt the run: it sets _writeFailed, which Close turns into its result and
 * the error text.
 */
#include "engine/input/InputRecorder.h"

#include <cerrno>
#include <cstring>

#include "engine/input/Input.h"

namespace Engine {

bool InputRecorder::Open(const std::string& path) {
  Close();
  _path = path;
  _frames = 0;
  _writeFailed = false;
  _file = std::fopen(path.c_str(), "w");
  if (!_file) {
    _error = path + ": cannot create the input recording: " + std::strerror(errno);
    return false;
  }
  _error.clear();
  if (std::fprintf(_file, "%s %d\n", kHeader, kVersion) < 0) _writeFailed = true;
  return true;
}

void InputRecorder::Describe(std::string_view name, std::string_view value) {
  if (!_file) return;
  if (std::fprintf(_file, "run %.*s %.*s\n", static_cast<int>(name.size()), name.data(),
                   static_cast<int>(value.size()), value.data()) < 0)
    _writeFailed = true;
}

void InputRecorder::RecordFrame(float delta) {
  if (!_file) return;
  // %.9g is enough digits for any float to read back bit for bit.
  int result = std::fprintf(_file, "frame %.9g\n", static_cast<double>(delta));
  using Type = InputEvent::Type;
  // Reading does not consume the queue, so the game still gets these events; after BeginFrame they
  // would no longer be here.
  for (const InputEvent& e : Input::PendingEvents()) {
    if (result < 0) break;
    switch (e.type) {
      case Type::PointerDown:
      case Type::PointerUp:
      case Type::PointerMove: {
        const char* name = e.type == Type::PointerDown ? "down" : e.type == Type::PointerUp ? "up" : "move";
        result = std::fprintf(_file, "%s %.9g %.9g\n", name, static_cast<double>(e.position.x),
                              static_cast<double>(e.position.y));
        break;
      }
      case Type::KeyDown:
      case Type::KeyUp: {
        const std::string_view key = KeyName(e.key);
        result = std::fprintf(_file, "%s %.*s\n", e.type == Type::KeyDown ? "key-down" : "key-up",
                              static_cast<int>(key.size()), key.data());
        break;
      }
    }
  }
  if (result < 0) _writeFailed = true;
  ++_frames;
}

bool InputRecorder::Close() {
  // A repeated Close, such as the destructor's, has no file left and gives the earlier result
  // again.
  if (!_file) return !_writeFailed;
  if (std::fflush(_file) != 0) _writeFailed = true;
  if (std::fclose(_file) != 0) _writeFailed = true;
  // fclose ends the stream even when it reports failure, so the pointer is dropped either way.
  _file = nullptr;
  if (_writeFailed) _error = _path + ": writing the input recording failed";
  return !_writeFailed;
}

}  // namespace Engine
