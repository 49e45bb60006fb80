#pragma once
// Parses JSON text without throwing, and refuses what would hurt a reader later: syntax
// errors, bytes that are not UTF-8, numbers no double holds ("1e400"), the same key twice in
// one object (the first value would be lost without a word) and nesting deeper than
// kMaxDepth (deep documents overflow the stack of recursive copies, dumps and readers). A
// failure says where: the JSON pointer of the value being read and, for syntax errors, the
// line and column.
//
// Every reader of a file a person or another program wrote goes through here (assets, the
// save file, scripted input), so a bad file is a message, never an abort.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace Engine {

struct JsonSyntaxError {
  std::string jsonPath;    // "/nodes/0/position/1"; empty at the document root
  std::size_t line = 0;    // from 1; 0 when the problem has no single position
  std::size_t column = 0;  // from 1, in bytes
  std::string reason;      // "the number 1e400 is too large", "syntax error while parsing ..."

  // "not valid JSON at line 3, column 24: <reason>" (without the path, which callers place
  // as their messages do).
  std::string Describe() const;
};

class JsonReader {
 public:
  // Containers (arrays and objects) inside one another; authored trees stay far below it.
  static constexpr std::size_t kMaxDepth = 1000;

  // The document, or nullopt with `error` set.
  static std::optional<nlohmann::json> Parse(std::string_view text, JsonSyntaxError& error);

  // `value` as a float: false when it is no number or does not fit one (beyond +-3.4e38),
  // because a silent infinity only shows up later, as an object that vanished.
  static bool ToFloat(const nlohmann::json& value, float& out);
  // The text of a short message about a number that does not fit a float.
  static constexpr const char* kFloatRange = "a number from -3.4e38 to 3.4e38";

  // Appends "/" and `key` as a JSON Pointer token ("~" as "~0", "/" as "~1").
  static void AppendPointerToken(std::string& out, std::string_view key);
};

}  // namespace Engine
