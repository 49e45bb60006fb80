/*
 * Turns recording text back into frames and feeds them to Input one at a time. Load hands a file's
 * text to LoadFromString, which checks the header and parses the rest into one flat event list,
 * with each frame marking a range in it. NextFrame queues the range of the frame at _nextFrame,
 * gives its delta and moves on. A successful load replaces the recording and starts at its first
 * frame.
 */
#include "engine/input/InputReplayer.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/input/Input.h"
#include "engine/input/InputRecorder.h"

namespace Engine {

namespace {

// Splits `line` at spaces into at most `max` words; returns the count, or max + 1 if more.
std::size_t SplitWords(std::string_view line, std::string_view* words, std::size_t max) {
  std::size_t count = 0;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    if (i >= line.size()) break;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ') ++i;
    // Reached only when another word really begins, so trailing spaces do not count: with max 3,
    // "down 1 2 " gives 3 and "down 1 2 3" gives 4.
    if (count == max) return max + 1;
    words[count++] = line.substr(start, i - start);
  }
  return count;
}

bool ParseFloat(std::string_view word, float& out) {
  // strtof rather than from_chars: it reads the %.9g form on every standard library here.
  const std::string text(word);
  char* end = nullptr;
  // strtof does not clear errno on success, so an old ERANGE would make a good number fail.
  errno = 0;
  const float value = std::strtof(text.c_str(), &end);
  // Parsing must stop exactly at the word's end, which refuses "1.5x"; isfinite refuses "nan" and
  // "inf", which strtof accepts.
  if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(value)) return false;
  out = value;
  return true;
}

}  // namespace

bool InputReplayer::Load(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    _error = path + ": cannot open the input recording";
    return false;
  }
  std::stringstream text;
  text << file.rdbuf();
  return LoadFromString(text.str(), path);
}

bool InputReplayer::LoadFromString(std::string_view text, std::string_view sourceName) {
  // Parsing fills these locals, and the members change only after the last line has passed, so a
  // failure leaves the loaded recording and its play position as they were.
  std::vector<Frame> frames;
  std::vector<InputEvent> events;
  std::vector<std::pair<std::string, std::string>> described;
  std::size_t lineNumber = 0;
  std::size_t pos = 0;
  bool sawHeader = false;
  auto fail = [&](const std::string& what) {
    _error = std::string(sourceName) + ":" + std::to_string(lineNumber) + ": " + what;
    return false;
  };
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    // On a last line without a newline this lands past the end of the text, which ends the loop.
    pos = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string_view words[4];
    const std::size_t count = SplitWords(line, words, 3);
    if (count == 0) continue;
    if (!sawHeader) {
      int version = 0;
      const bool numeric =
          count == 2 &&
          std::from_chars(words[1].data(), words[1].data() + words[1].size(), version).ec == std::errc();
      if (words[0] != InputRecorder::kHeader || !numeric)
        return fail("not an input recording (expected \"rappel-input 1\" on the first line)");
      if (version != InputRecorder::kVersion)
        return fail("input recording version " + std::to_string(version) + " is not supported (expected " +
                    std::to_string(InputRecorder::kVersion) + ")");
      sawHeader = true;
      continue;
    }
    using Type = InputEvent::Type;
    const std::string_view kind = words[0];
    if (kind == "run") {
      if (count != 3) return fail("expected \"run NAME VALUE\"");
      if (!frames.empty()) return fail("\"run\" after the first frame line");
      described.emplace_back(words[1], words[2]);
    } else if (kind == "frame") {
      float delta = 0.0f;
      if (count != 2 || !ParseFloat(words[1], delta) || delta < 0.0f)
        return fail("expected \"frame DELTA\" with a delta of 0 seconds or more");
      // The range starts at the current end of the event list and grows with each event line:
      // frames with 2 and 1 events become (first 0, count 2) and (first 2, count 1).
      frames.push_back({delta, events.size(), 0});
    } else if (kind == "down" || kind == "up" || kind == "move") {
      glm::vec2 p;
      if (count != 3 || !ParseFloat(words[1], p.x) || !ParseFloat(words[2], p.y))
        return fail("expected \"" + std::string(kind) + " X Y\" in pixels");
      if (frames.empty()) return fail("event before the first frame line");
      const Type type = kind == "down" ? Type::PointerDown
                        : kind == "up" ? Type::PointerUp
                                       : Type::PointerMove;
      events.push_back(InputEvent::Pointer(type, p));
      ++frames.back().eventCount;
    } else if (kind == "key-down" || kind == "key-up") {
      // A wrong word count is mapped to Unknown too, so both mistakes share one message.
      const Key key = count == 2 ? KeyFromName(words[1]) : Key::Unknown;
      if (key == Key::Unknown)
        return fail("expected \"" + std::string(kind) + " NAME\" with a known key name");
      if (frames.empty()) return fail("event before the first frame line");
      events.push_back(InputEvent::KeyEvent(kind == "key-down" ? Type::KeyDown : Type::KeyUp, key));
      ++frames.back().eventCount;
    } else {
      return fail("unknown line \"" + std::string(kind) +
                  "\" (expected run, frame, down, up, move, key-down, key-up)");
    }
  }
  if (!sawHeader) {
    lineNumber = 1;
    return fail("empty file, not an input recording");
  }
  _frames = std::move(frames);
  _events = std::move(events);
  _described = std::move(described);
  _nextFrame = 0;
  _error.clear();
  return true;
}

std::string_view InputReplayer::Described(std::string_view name) const {
  // The first entry wins when a name was described twice. The returned view points into
  // _described, so it must not be kept across another successful load.
  for (const auto& [key, value] : _described)
    if (key == name) return value;
  return {};
}

bool InputReplayer::NextFrame(float& delta) {
  // At the end delta is left untouched, so the caller must check the result before using it.
  if (_nextFrame >= _frames.size()) return false;
  const Frame& frame = _frames[_nextFrame++];
  for (std::size_t i = 0; i < frame.eventCount; ++i) Input::Queue(_events[frame.firstEvent + i]);
  delta = frame.delta;
  return true;
}

}  // namespace Engine
