#include "engine/core/JsonReader.h"

#include <cmath>
#include <limits>
#include <vector>

namespace Engine {

namespace {

using Json = nlohmann::json;


// nlohmann's messages start with "[json.exception.<kind>.<id>] " and, for syntax errors, a
// position of its own ("parse error at line 1, column 5: "); ours come from the byte offset.
std::string ReasonOf(const nlohmann::detail::exception& error, const std::string& lastToken) {
  if (error.id == 406) return "the number " + lastToken + " is too large";
  std::string reason = error.what();
  if (const std::size_t bracket = reason.find("] "); bracket != std::string::npos)
    reason.erase(0, bracket + 2);
  if (reason.rfind("parse error", 0) == 0)
    if (const std::size_t colon = reason.find(": "); colon != std::string::npos) reason.erase(0, colon + 2);
  return reason;
}

// Builds the document as nlohmann's own DOM parser does, keeping the path to the value in
// progress so that an error can name it.
class TrackingBuilder {
 public:
  TrackingBuilder(std::string_view text, JsonSyntaxError& error) : _text(text), _error(error) {}

  Json& Root() { return _root; }

  bool null() { return Add(Json(nullptr)); }
  bool boolean(bool value) { return Add(Json(value)); }
  bool number_integer(Json::number_integer_t value) { return Add(Json(value)); }
  bool number_unsigned(Json::number_unsigned_t value) { return Add(Json(value)); }
  bool number_float(Json::number_float_t value, const Json::string_t&) { return Add(Json(value)); }
  bool string(Json::string_t& value) { return Add(Json(std::move(value))); }
  bool binary(Json::binary_t& value) { return Add(Json::binary(std::move(value))); }

  bool start_object(std::size_t) { return Open(Json::value_t::object); }
  bool start_array(std::size_t) { return Open(Json::value_t::array); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }

  bool key(Json::string_t& key) {
    Frame& frame = _frames.back();
    if (frame.container->contains(key)) {
      frame.key = std::move(key);
      frame.keyPending = true;
      Fail(0, "the key \"" + frame.key + "\" appears twice in this object");
      return false;
    }
    frame.key = std::move(key);
    frame.keyPending = true;
    return true;
  }

  bool parse_error(std::size_t position, const std::string& lastToken, const nlohmann::detail::exception& e) {
    Fail(position, ReasonOf(e, lastToken));
    return false;
  }

 private:
  struct Frame {
    Json* container;
    std::string key;  // objects: the key of the value in progress
    bool keyPending = false;
    bool childOpen = false;  // the last element is a container still being read
  };

  // Places `value` where the parser is; the placed value (stable until its parent grows).
  Json* Place(Json&& value) {
    if (_frames.empty()) {
      _root = std::move(value);
      return &_root;
    }
    Frame& frame = _frames.back();
    if (frame.container->is_array()) {
      frame.container->push_back(std::move(value));
      return &frame.container->back();
    }
    Json& slot = (*frame.container)[frame.key];
    slot = std::move(value);
    return &slot;
  }

  bool Add(Json&& value) {
    Place(std::move(value));
    if (!_frames.empty()) _frames.back().keyPending = false;
    return true;
  }

  bool Open(Json::value_t type) {
    if (_frames.size() >= JsonReader::kMaxDepth) {
      Fail(0, "nested deeper than " + std::to_string(JsonReader::kMaxDepth) + " levels");
      return false;
    }
    Json* container = Place(Json(type));
    if (!_frames.empty()) _frames.back().childOpen = true;
    _frames.push_back(Frame{container, {}, false, false});
    return true;
  }

  bool Close() {
    _frames.pop_back();
    if (!_frames.empty()) {
      _frames.back().childOpen = false;
      _frames.back().keyPending = false;
    }
    return true;
  }

  // `position` is the byte count read so far (0: no single position).
  void Fail(std::size_t position, std::string reason) {
    _error = JsonSyntaxError{};
    for (const Frame& frame : _frames) {
      if (frame.container->is_array())
        _error.jsonPath += '/' + std::to_string(frame.container->size() - (frame.childOpen ? 1 : 0));
      else if (frame.keyPending)
        JsonReader::AppendPointerToken(_error.jsonPath, frame.key);
    }
    if (position > 0) {
      // The offending byte is the last one read.
      _error.line = 1;
      _error.column = 1;
      for (std::size_t i = 0; i + 1 < position && i < _text.size(); ++i) {
        if (_text[i] == '\n') {
          ++_error.line;
          _error.column = 1;
        } else {
          ++_error.column;
        }
      }
    }
    _error.reason = std::move(reason);
  }

  std::string_view _text;
  JsonSyntaxError& _error;
  Json _root;
  std::vector<Frame> _frames;
};

}  // namespace

std::string JsonSyntaxError::Describe() const {
  std::string text = "not valid JSON";
  if (line > 0) text += " at line " + std::to_string(line) + ", column " + std::to_string(column);
  return text + ": " + reason;
}

std::optional<nlohmann::json> JsonReader::Parse(std::string_view text, JsonSyntaxError& error) {
  TrackingBuilder builder(text, error);
  bool ok = false;
  try {
    ok = Json::sax_parse(text.begin(), text.end(), &builder, Json::input_format_t::json, true, false);
  } catch (const Json::exception& e) {
    // The builder answers every error itself; this only guards against a library that throws.
    error = JsonSyntaxError{};
    error.reason = e.what();
    return std::nullopt;
  }
  if (!ok) return std::nullopt;
  return std::move(builder.Root());
}

bool JsonReader::ToFloat(const nlohmann::json& value, float& out) {
  if (!value.is_number()) return false;
  const double number = value.get<double>();
  // Rounding may still carry a value just above the largest float to infinity.
  if (!std::isfinite(number) || std::fabs(number) > static_cast<double>(std::numeric_limits<float>::max()))
    return false;
  out = static_cast<float>(number);
  return true;
}

void JsonReader::AppendPointerToken(std::string& out, std::string_view key) {
  out += '/';
  for (char c : key) {
    if (c == '~')
      out += "~0";
    else if (c == '/')
      out += "~1";
    else
      out += c;
  }
}

}  // namespace Engine
