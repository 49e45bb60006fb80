/*
 * Reads the fields of one JSON object and turns a mismatch into an error that tells the place and
 * what was found there. Take hands out values by key and remembers them, and the Read functions
 * convert single values. CheckUnknownKeys then compares what was taken with what the object holds,
 * so it must run after the last read. References to nodes and components are only parsed here and
 * queued in the scope for later assignment. The code relies on Fail not returning: conversions
 * after a check assume that it passed.
 */
#include "engine/assets/FieldReader.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/EditDistance.h"
#include "engine/core/JsonReader.h"
#include "engine/core/Rotation.h"

namespace Engine::Assets {

namespace detail {
// Words the "found ..." end of a message. Arrays and objects are given by kind, without their
// contents, which keeps the message short.
std::string Describe(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null:
      return "null";
    case nlohmann::json::value_t::boolean:
      return value.get<bool>() ? "true" : "false";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float:
      return "the number " + value.dump();
    case nlohmann::json::value_t::string: {
      // By default dump throws on invalid UTF-8; the replace handler keeps the making of an error
      // message from failing itself.
      std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
      // The 45 bytes kept include the opening quote; with the three dots and a closing quote a
      // long string comes to 49.
      if (text.size() > 48) text = text.substr(0, 45) + "...\"";
      return "the string " + text;
    }
    case nlohmann::json::value_t::array:
      return "an array of " + std::to_string(value.size());
    case nlohmann::json::value_t::object:
      return "an object";
    default:
      return value.type_name();
  }
}
}  // namespace detail

namespace {
const nlohmann::json& EmptyObject() {
  // Static, so that a reader can refer to it without owning it.
  static const nlohmann::json empty = nlohmann::json::object();
  return empty;
}
}  // namespace

// A value that is no object is reported by the body; until then the empty object is used in its
// place. Without a scope the asked names are collected; with one, the scope decides.
FieldReader::FieldReader(const nlohmann::json& object, const LoadContext& context, const JsonPath& path,
                         const detail::BuildScope* scope)
    : _object(object.is_object() ? object : EmptyObject()),
      _context(context),
      _path(path),
      _scope(scope),
      _collectNames(!scope || scope->collectNames) {
  if (!object.is_object()) Fail(path, "expected an object, found " + detail::Describe(object));
}

const nlohmann::json* FieldReader::Take(std::string_view key) {
  // Absent keys are recorded too, as they are what a message can offer as known fields. The names
  // are joined by newlines into one string, which CheckUnknownKeys splits again.
  if (_collectNames) {
    if (!_asked.empty()) _asked += '\n';
    _asked += key;
  }
  auto it = _object.find(key);
  if (it == _object.end()) return nullptr;
  // Once per key, so that counting taken values tells whether every key was read.
  if (std::find(_taken.begin(), _taken.end(), &*it) == _taken.end()) _taken.push_back(&*it);
  return &*it;
}

// Reports only the first untaken key, since Fail ends the call. Whether a key is unknown rests on
// _taken alone; _asked only words the message.
void FieldReader::CheckUnknownKeys() const {
  if (_taken.size() == _object.size()) return;  // every key was read (keys are unique)
  for (auto it = _object.begin(); it != _object.end(); ++it) {
    if (std::find(_taken.begin(), _taken.end(), &*it) != _taken.end()) continue;
    std::string known;
    std::string_view closest;
    std::size_t closestDistance = 3;  // farther than two edits is no typo
    std::string_view rest = _asked;
    while (!rest.empty()) {
      const std::size_t end = rest.find('\n');
      const std::string_view name = rest.substr(0, end);
      // A name asked for twice is listed once. The quotes make the search match whole names, so
      // "speed" is not found inside "maxspeed".
      if (name != "type" && known.find("\"" + std::string(name) + "\"") == std::string::npos) {
        if (!known.empty()) known += ", ";
        known += "\"" + std::string(name) + "\"";
        // The distance must be strictly smaller, so the first name asked for wins a tie. For the
        // field "speed", the key "sped" is 1 edit away and gets the hint, while "size" is 3 away
        // and does not.
        if (const std::size_t distance = detail::EditDistance(it.key(), name); distance < closestDistance) {
          closest = name;
          closestDistance = distance;
        }
      }
      rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    }
    std::string message = "unknown field \"" + it.key() + "\"";
    if (!closest.empty()) message += ", did you mean \"" + std::string(closest) + "\"?";
    message += known.empty() ? " (no fields here)" : " (known: " + known + ")";
    Fail(JsonPath(_path, it.key()), message);
  }
}

void FieldReader::Fail(std::string_view key, std::string_view message) const {
  Fail(JsonPath(_path, key), message);
}

void FieldReader::ReadBool(const nlohmann::json& value, const JsonPath& where, bool& out) {
  if (!value.is_boolean()) Fail(where, "expected true or false, found " + detail::Describe(value));
  out = value.get<bool>();
}

std::int64_t FieldReader::ReadInteger(const nlohmann::json& value, const JsonPath& where, std::int64_t min,
                                      std::int64_t max) {
  const auto outOfRange = [&] {
    Fail(where, "expected an integer from " + std::to_string(min) + " to " + std::to_string(max) +
                    ", found " + detail::Describe(value));
  };
  // Tested first because is_number_integer is true for unsigned numbers as well.
  if (value.is_number_unsigned()) {
    const std::uint64_t number = value.get<std::uint64_t>();
    // Compared as unsigned: with a max of INT64_MAX, 2^63 is refused here rather than made
    // negative by the cast.
    if (number > static_cast<std::uint64_t>(max)) outOfRange();
    return static_cast<std::int64_t>(number);
  }
  if (value.is_number_integer()) {
    const std::int64_t number = value.get<std::int64_t>();
    if (number < min || number > max) outOfRange();
    return number;
  }
  if (value.is_number_float()) {
    // 3.0 is an integer to a designer; 2.5 is not.
    // Compared in double before the cast: a double beyond the int64 range has no int64 value
    // (and 2^63, the double nearest INT64_MAX, is already beyond it).
    const double number = value.get<double>();
    if (number == std::floor(number) && number >= -0x1p63 && number < 0x1p63) {
      const auto integer = static_cast<std::int64_t>(number);
      if (integer >= min && integer <= max) return integer;
      // A whole number outside the limits gets the range message; 2.5, or a double beyond int64,
      // falls through to the plain one below.
      outOfRange();
    }
  }
  Fail(where, "expected an integer, found " + detail::Describe(value));
}

double FieldReader::ReadNumber(const nlohmann::json& value, const JsonPath& where) {
  // Parsed text holds no infinities; documents built in code might.
  if (!value.is_number() || !std::isfinite(value.get<double>()))
    Fail(where, "expected a number, found " + detail::Describe(value));
  return value.get<double>();
}

float FieldReader::ReadFloat(const nlohmann::json& value, const JsonPath& where) {
  if (!value.is_number()) Fail(where, "expected a number, found " + detail::Describe(value));
  float out = 0.0f;
  // A number that ToFloat rejects gets a message with the accepted range, apart from the one for
  // values that are no numbers.
  if (!JsonReader::ToFloat(value, out))
    Fail(where, std::string("expected ") + JsonReader::kFloatRange + ", found " + detail::Describe(value));
  return out;
}

void FieldReader::ReadString(const nlohmann::json& value, const JsonPath& where, std::string& out) {
  if (!value.is_string()) Fail(where, "expected a string, found " + detail::Describe(value));
  out = value.get<std::string>();
}

// Writes count consecutive floats, so out needs room for them, and count must be 0 to 4 to index
// kShapes. Elements are stored as they are read: [1, "a"] sets out[0] before it fails at index 1.
void FieldReader::ReadFloats(const nlohmann::json& value, const JsonPath& where, float* out, int count) {
  static constexpr const char* kShapes[] = {"", "[x]", "[x, y]", "[x, y, z]", "[x, y, z, w]"};
  if (!value.is_array() || value.size() != static_cast<std::size_t>(count))
    Fail(where, "expected an array of " + std::to_string(count) + " numbers " + kShapes[count] + ", found " +
                    detail::Describe(value));
  for (int i = 0; i < count; ++i) {
    out[i] = ReadFloat(value[static_cast<std::size_t>(i)], JsonPath(where, static_cast<std::size_t>(i)));
  }
}

void FieldReader::ReadColor(const nlohmann::json& value, const JsonPath& where, glm::vec4& out) {
  if (!value.is_string()) {
    // Passing &out.x counts on x, y, z and w lying next to each other. Array channels are not
    // limited to 0..1, and a value that is neither string nor array gets the message of
    // ReadFloats.
    ReadFloats(value, where, &out.x, 4);
    return;
  }
  const std::string& text = value.get_ref<const std::string&>();
  // Checking each digit here keeps stoi below from throwing or stopping early.
  const bool shapeOk = (text.size() == 7 || text.size() == 9) && text[0] == '#' &&
                       std::all_of(text.begin() + 1, text.end(),
                                   [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
  if (!shapeOk)
    Fail(where,
         "expected a colour \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a], found " + detail::Describe(value));
  // Alpha stays 1 for the short form: "#FF8000" has 7 characters, so i runs over 0, 1 and 2 and
  // gives 1, 128/255 (about 0.502) and 0.
  float channels[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  for (std::size_t i = 0; i * 2 + 1 < text.size(); ++i)
    channels[i] = static_cast<float>(std::stoi(text.substr(1 + i * 2, 2), nullptr, 16)) / 255.0f;
  out = glm::vec4(channels[0], channels[1], channels[2], channels[3]);
}

void FieldReader::ReadQuat(const nlohmann::json& value, const JsonPath& where, glm::quat& out) {
  // The angles go to a local first, so a failure in one of them leaves out unchanged.
  glm::vec3 degrees;
  ReadFloats(value, where, &degrees.x, 3);
  out = EulerToQuat(degrees);
}

void FieldReader::FailEnum(const nlohmann::json& value, const JsonPath& where,
                           const std::vector<std::string_view>& names) {
  std::string list;
  for (std::string_view name : names) {
    if (!list.empty()) list += ", ";
    list += "\"" + std::string(name) + "\"";
  }
  Fail(where, "expected one of " + list + ", found " + detail::Describe(value));
}

// Checks only for a non-empty string; the form of the path and the state of its file are checked
// by LoadContext::Load.
std::string FieldReader::ReadAssetPath(const nlohmann::json& value, const JsonPath& where) {
  if (!value.is_string() || value.get_ref<const std::string&>().empty())
    Fail(where, "expected an asset path like \"prefabs/police\", found " + detail::Describe(value));
  return value.get<std::string>();
}

// Checks the text of a reference and queues it; target is not written here. Both target and the
// context are kept as pointers, so they must still be alive when the queue is worked off.
void FieldReader::AddReference(const nlohmann::json& value, const JsonPath& where, void* target,
                               bool (*assign)(void*, Node*, Component*), bool wantsComponent,
                               std::string_view expectedType) {
  const char* shape = wantsComponent ? "\"@Path/To/Node:TypeName\"" : "\"@Path/To/Node\"";
  if (!value.is_string() || value.get_ref<const std::string&>().empty() ||
      value.get_ref<const std::string&>()[0] != '@')
    Fail(where, std::string("expected a reference ") + shape + ", found " + detail::Describe(value));
  // Comes after the shape check, so a malformed value gets the shape message even where references
  // are not allowed.
  if (!_scope || !_scope->references)
    Fail(where, "node and component references are only allowed in the components of prefabs and scenes");
  std::string_view text = value.get_ref<const std::string&>();
  text.remove_prefix(1);
  detail::PendingReference reference;
  // Splits at the first colon: "@Cars/Van:Police" gives the path "Cars/Van" and the type "Police".
  // Without a colon, substr up to npos takes the whole text as the path.
  const std::size_t colon = text.find(':');
  reference.nodePath = std::string(text.substr(0, colon));
  if (colon != std::string_view::npos) {
    reference.componentType = std::string(text.substr(colon + 1));
    if (!wantsComponent)
      Fail(where, "a node reference takes no \":TypeName\"; found " + detail::Describe(value));
    if (reference.componentType.empty()) Fail(where, "expected a component type name after ':'");
    // A misspelt type is reported here, with its place in the file, provided the scope has a
    // registry to ask.
    if (_scope->components && !_scope->components->Has(reference.componentType))
      Fail(where, "unknown component type \"" + reference.componentType +
                      "\" (known: " + _scope->components->ClosestNames(reference.componentType) + ")");
  }
  // An empty path, as in "@:Police", passes; the test for it also keeps front() and back() off an
  // empty string.
  if (!reference.nodePath.empty() && (reference.nodePath.front() == '/' || reference.nodePath.back() == '/'))
    Fail(where, "a node path has no leading or trailing '/'; found " + detail::Describe(value));
  reference.target = target;
  reference.assign = assign;
  reference.wantsComponent = wantsComponent;
  reference.expectedType = expectedType;
  reference.fileRoot = _scope->fileRoot;
  reference.rootIsScene = _scope->rootIsScene;
  reference.context = &_context;
  // Kept as text, so the reference does not depend on the caller's path object when an error is
  // reported later.
  reference.jsonPath = where.ToString();
  _scope->references->push_back(std::move(reference));
}

}  // namespace Engine::Assets
