/*
 * Compares JsonReader::Parse with nlohmann's own parser on valid text, and with a table of paths
 * and positions on broken text. Parse returns an empty optional on failure and fills in the
 * JsonSyntaxError handed to it, which Describe turns into a sentence. The remaining tests cover
 * the nesting limit and ToFloat, which narrows a parsed number to a float.
 */
#include "engine/core/JsonReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using Engine::JsonReader;
using Engine::JsonSyntaxError;

namespace {

TEST(JsonReaderTest, ReadsWhatTheLibraryReads) {
  // The last number is 2^64 - 1, which fits an unsigned 64-bit integer but no signed one, and
  // which a double would round.
  const std::string text =
      R"({"b": [1, -2, 3.5, true, null, "x\u00e9"], "a": {"c": {}, "d": []}, "big": 18446744073709551615})";
  JsonSyntaxError error;
  const std::optional<nlohmann::json> parsed = JsonReader::Parse(text, error);
  ASSERT_TRUE(parsed) << error.reason;
  EXPECT_EQ(*parsed, nlohmann::json::parse(text));
  EXPECT_TRUE((*parsed)["big"].is_number_unsigned());
  // Scalars at the root are documents too.
  ASSERT_TRUE(JsonReader::Parse("  7 ", error));
  EXPECT_EQ(*JsonReader::Parse("\"s\"", error), "s");
}

TEST(JsonReaderTest, FailuresNameThePathTheLineAndTheColumn) {
  // Lines and columns count from 1. The column is that of the character where reading failed: in
  // [-1e999] it is 7, the last digit, and for truncated text it is one past the end. The path
  // names the element being read or expected next, so an array cut off after two values gives
  // index 2.
  struct Case {
    const char* name;
    std::string text;
    const char* path;
    std::size_t line;
    std::size_t column;
    const char* reason;  // a fragment
  };
  // In a path "/" inside a key is written ~1 and "~" is written ~0, so a/b~c becomes a~1b~0c. A
  // duplicate key has a path but no position, shown as line and column 0.
  const Case cases[] = {
      {"number beyond a double", R"({"nodes":[{"name":"A","position":[0,1e400,0]}]})", "/nodes/0/position/1",
       1, 41, "the number 1e400 is too large"},
      {"negative overflow", "[-1e999]", "/0", 1, 7, "the number -1e999 is too large"},
      {"truncated in an array", "{\n  \"a\": [1, 2", "/a/2", 2, 13, "unexpected end of input"},
      {"truncated after a key", R"({"a": {"b": )", "/a/b", 1, 13, "unexpected end of input"},
      {"trailing comma", "{\"a\": [1, 2,]}", "/a/2", 1, 13, "unexpected ']'"},
      {"bare word", R"({"a": NaN})", "/a", 1, 7, "invalid literal"},
      {"not UTF-8", "{\"name\": \"\xff\"}", "/name", 1, 11, "ill-formed UTF-8"},
      {"text after the document", "{} {}", "", 1, 4, "expected end of input"},
      {"empty", "", "", 1, 1, "unexpected end of input"},
      {"key with a slash and a tilde", R"({"a/b~c": [)", "/a~1b~0c/0", 1, 12, "unexpected end of input"},
      {"duplicate key", R"({"x": {"k": 1, "k": 2}})", "/x/k", 0, 0, "the key \"k\" appears twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh error for each case, so nothing from the previous one can satisfy the checks.
    JsonSyntaxError error;
    EXPECT_FALSE(JsonReader::Parse(c.text, error));
    EXPECT_EQ(error.jsonPath, c.path);
    EXPECT_EQ(error.line, c.line);
    EXPECT_EQ(error.column, c.column);
    EXPECT_NE(error.reason.find(c.reason), std::string::npos) << error.reason;
    // The library's own exception prefix must not leak into the reason.
    EXPECT_EQ(error.reason.find("json.exception"), std::string::npos) << error.reason;
  }
}

TEST(JsonReaderTest, DescribeLeavesOutAPositionItDoesNotHave) {
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ((JsonSyntaxError{"/a", 3, 24, "boom"}).Describe(), "not valid JSON at line 3, column 24: boom");
  EXPECT_EQ((JsonSyntaxError{"/a", 0, 0, "boom"}).Describe(), "not valid JSON: boom");
}

TEST(JsonReaderTest, NestingStopsAtTheLimitWithoutExhaustingTheStack) {
  const std::size_t limit = JsonReader::kMaxDepth;
  JsonSyntaxError error;
  EXPECT_TRUE(JsonReader::Parse(std::string(limit, '[') + std::string(limit, ']'), error)) << error.reason;
  EXPECT_FALSE(JsonReader::Parse(std::string(limit + 1, '[') + std::string(limit + 1, ']'), error));
  EXPECT_NE(error.reason.find("nested deeper than 1000 levels"), std::string::npos);
  // The path stops at the limit: 1000 steps of two characters, 2000 in total.
  EXPECT_EQ(error.jsonPath.size(), 2 * limit);  // "/0" for each array entered
  // Far deeper than any stack could recurse.
  EXPECT_FALSE(JsonReader::Parse(std::string(5'000'000, '['), error));
  EXPECT_FALSE(JsonReader::Parse(std::string(1'000'000, '{'), error));
}

TEST(JsonReaderTest, ToFloatRefusesWhatAFloatCannotHold) {
  struct Case {
    nlohmann::json value;
    bool ok;
    float expected;
  };
  // The largest float is about 3.4028e38, so 3.4e38 fits and 1e39 does not. Strings and null are
  // refused, not converted.
  const Case cases[] = {
      {1.5, true, 1.5f},           {-3, true, -3.0f},   {3.4e38, true, 3.4e38f}, {1e39, false, 0.0f},
      {-1e39, false, 0.0f},        {1e-50, true, 0.0f},  // too small rounds to zero, which is harmless
      {std::nan(""), false, 0.0f}, {"1", false, 0.0f},  {nullptr, false, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.dump());
    // A marker value: a refusal must leave the output untouched, so 42 has to survive it.
    float out = 42.0f;
    EXPECT_EQ(JsonReader::ToFloat(c.value, out), c.ok);
    EXPECT_EQ(out, c.ok ? c.expected : 42.0f);
  }
}

}  // namespace
