/*
 * Turns a JSON script into a list of events sorted by frame and queues those of a requested frame
 * into Input. Loading checks the top-level fields, then each event object, and stops at the first
 * problem with a message that holds its JSON path. Results are built in locals and stored only
 * when the whole script is valid. Playback keeps no position: QueueFrame searches the sorted list
 * on each call.
 */
#include "engine/input/ScriptedInput.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/JsonReader.h"
#include "engine/input/Input.h"

namespace Engine {

namespace {

using Json = nlohmann::json;

struct Failure {
  std::string where;
  std::string what;
};

// `out` may be half written when the second number fails, so use it only after a true result.
bool ReadPosition(const Json& value, glm::vec2& out) {
  return value.is_array() && value.size() == 2 && JsonReader::ToFloat(value[0], out.x) &&
         JsonReader::ToFloat(value[1], out.y);
}

}  // namespace

bool ScriptedInput::Load(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    _error = path + ": cannot open the input script";
    return false;
  }
  std::stringstream text;
  text << file.rdbuf();
  return LoadFromString(text.str(), path);
}

bool ScriptedInput::LoadFromString(std::string_view text, std::string_view sourceName) {
  const std::string source(sourceName);
  JsonSyntaxError syntax;
  const std::optional<Json> document = JsonReader::Parse(text, syntax);
  // Messages read "<file>: <JSON path>: <what>", as those of authored assets do.
  auto fail = [&](const std::string& where, const std::string& what) {
    _error = source + ": " + (where.empty() ? "/" : where) + ": " + what;
    return false;
  };
  if (!document) return fail(syntax.jsonPath, syntax.Describe());
  const Json& root = *document;
  if (!root.is_object()) return fail("", "expected an object with \"events\"");

  std::optional<float> frameTime;
  if (auto it = root.find("frameTime"); it != root.end()) {
    if (!it->is_number() || it->get<double>() <= 0.0 || it->get<double>() > 1.0)
      return fail("/frameTime", "expected a number of seconds in (0, 1]");
    frameTime = it->get<float>();
  }
  // Unknown fields are errors, so a misspelt "frametime" stops the load instead of silently
  // dropping the frame delta.
  for (auto it = root.begin(); it != root.end(); ++it)
    if (it.key() != "frameTime" && it.key() != "events")
      return fail("/" + it.key(), "unknown field (expected \"frameTime\" or \"events\")");

  const auto events = root.find("events");
  if (events == root.end() || !events->is_array()) return fail("/events", "expected an array of events");

  std::vector<Timed> parsed;
  // Only a first estimate: a "key" action adds two entries, and the vector then grows.
  parsed.reserve(events->size());
  using Type = InputEvent::Type;
  for (std::size_t i = 0; i < events->size(); ++i) {
    const Json& item = (*events)[i];
    const std::string where = "/events/" + std::to_string(i);
    if (!item.is_object()) return fail(where, "expected an object");
    const auto frame = item.find("frame");
    // The number must be written as an integer; 10.0 is refused.
    if (frame == item.end() || !frame->is_number_integer() || frame->get<long>() < 1)
      return fail(where + "/frame", "expected a frame number, 1 or more");
    int actions = 0;
    // This JSON type iterates fields in key order, not written order, so "down" comes before
    // "frame"; the frame number is therefore looked up beforehand.
    for (auto field = item.begin(); field != item.end(); ++field) {
      const std::string& name = field.key();
      if (name == "frame") continue;
      const std::string fieldWhere = where + "/" + name;
      ++actions;
      Timed timed{frame->get<long>(), {}};
      if (name == "down" || name == "move" || name == "up") {
        glm::vec2 p;
        if (!ReadPosition(*field, p)) return fail(fieldWhere, "expected [x, y] in pixels");
        const Type type = name == "down" ? Type::PointerDown
                          : name == "up" ? Type::PointerUp
                                         : Type::PointerMove;
        timed.event = InputEvent::Pointer(type, p);
        parsed.push_back(timed);
      } else if (name == "key" || name == "keyDown" || name == "keyUp") {
        if (!field->is_string()) return fail(fieldWhere, "expected a key name such as \"A\" or \"Left\"");
        const Key key = KeyFromName(field->get<std::string>());
        if (key == Key::Unknown) return fail(fieldWhere, "unknown key \"" + field->get<std::string>() + "\"");
        // "key" passes this test and the next one, so it adds a down and then an up in the same
        // frame. "keyDown" takes only the first branch, "keyUp" only the second.
        if (name != "keyUp") {
          timed.event = InputEvent::KeyEvent(Type::KeyDown, key);
          parsed.push_back(timed);
        }
        if (name != "keyDown") {
          timed.event = InputEvent::KeyEvent(Type::KeyUp, key);
          parsed.push_back(timed);
        }
      } else {
        return fail(fieldWhere, "unknown field (expected down, move, up, key, keyDown or keyUp)");
      }
    }
    // {"frame": 5} alone has 0 actions and fails, as does an event with both "down" and "up".
    // Entries already added for it vanish with `parsed`.
    if (actions != 1) return fail(where, "expected exactly one action besides \"frame\"");
  }
  // Stable, so a key's down stays before its up: frames 5, 3, 5 become 3, 5, 5 with the two 5s in
  // written order. QueueFrame and LastFrame both rely on this sorting.
  std::stable_sort(parsed.begin(), parsed.end(),
                   [](const Timed& a, const Timed& b) { return a.frame < b.frame; });
  _events = std::move(parsed);
  // A script without "frameTime" clears the value of an earlier script.
  _frameTime = frameTime;
  _error.clear();
  return true;
}

void ScriptedInput::QueueFrame(long frame) const {
  // Finds the first event not before `frame`. With events at 3, 5, 5, 9, frame 5 starts at the
  // second entry and stops at 9; frame 4 lands on the same entry and queues nothing.
  auto it = std::lower_bound(_events.begin(), _events.end(), frame,
                             [](const Timed& t, long f) { return t.frame < f; });
  for (; it != _events.end() && it->frame == frame; ++it) Input::Queue(it->event);
}

}  // namespace Engine
