/*
 * Hands small inline JSON objects straight to a FieldReader and checks the converted values and
 * the errors it throws. A reader joins three things: the JSON object, the LoadContext that names
 * the file and the JsonPath of that object. The messages compared in full therefore start with the
 * file name and a path.
 */
#include "engine/assets/FieldReader.h"

#include "AssetsFixture.h"

namespace {

using namespace AssetTest;
using Engine::Assets::FieldReader;
using Engine::Assets::JsonPath;
using Engine::Assets::LoadContext;

class FieldReaderTest : public AssetsFixture {
 protected:
  LoadContext context{database, "settings/game", "settings/game.json"};
  JsonPath root;
};

TEST_F(FieldReaderTest, OptionalFieldsKeepDefaultsAndRequiredOnesMustBeThere) {
  const auto json = nlohmann::json::parse(R"({"lives": 3.0, "color": "#336699"})");
  FieldReader fields(json, context, root);
  int lives = 0;
  float gravity = -9.8f;
  glm::vec4 color{0.0f};
  EXPECT_TRUE(fields.Read("lives", lives));
  EXPECT_EQ(lives, 3);  // a whole number written as 3.0 is an integer
  // An absent optional key gives false and leaves the variable alone, so gravity must still hold
  // its starting value.
  EXPECT_FALSE(fields.Read("gravity", gravity));
  EXPECT_FLOAT_EQ(gravity, -9.8f);
  fields.Require("color", color);
  EXPECT_FLOAT_EQ(color.a, 1.0f);  // #RRGGBB is opaque
  EXPECT_FLOAT_EQ(color.b, 0x99 / 255.0f);
  EXPECT_NO_THROW(fields.CheckUnknownKeys());
  const std::string message = ErrorOf([&] { fields.Require("gravity", gravity); });
  EXPECT_EQ(message, "settings/game.json: /: missing required field \"gravity\"");
}

TEST_F(FieldReaderTest, AKeyReadTwiceDoesNotHideAnUnknownOne) {
  const auto json = nlohmann::json::parse(R"({"lives": 3, "livez": 4})");
  FieldReader fields(json, context, root);
  int lives = 0;
  // Two reads against two keys: a check that merely compared the counts would find 2 and 2 and
  // miss "livez".
  fields.Read("lives", lives);
  fields.Read("lives", lives);
  EXPECT_EQ(
      ErrorOf([&] { fields.CheckUnknownKeys(); }),
      "settings/game.json: /livez: unknown field \"livez\", did you mean \"lives\"? (known: \"lives\")");
}

TEST_F(FieldReaderTest, ReferencesAreRefusedOutsideAPrefabOrScene) {
  const auto json = nlohmann::json::parse(R"({"target": "@Body"})");
  FieldReader fields(json, context, root);
  Engine::Node* target = nullptr;
  EXPECT_NE(ErrorOf([&] {
              fields.Read("target", target);
            }).find("only allowed in the components of prefabs and scenes"),
            std::string::npos);
}

TEST_F(FieldReaderTest, KeysWithSlashesAreEscapedInPaths) {
  const auto json = nlohmann::json::parse(R"({"a/b": {"c~d": "x"}})");
  FieldReader fields(json, context, root);
  const nlohmann::json* inner = fields.Take("a/b");
  ASSERT_NE(inner, nullptr);
  const JsonPath innerPath(root, "a/b");
  FieldReader nested(*inner, context, innerPath);
  float value = 0.0f;
  // Paths follow JSON Pointer escaping: "/" becomes "~1" and "~" becomes "~0", so "a/b" turns into
  // "a~1b" and "c~d" into "c~0d".
  EXPECT_EQ(ErrorOf([&] { nested.Read("c~d", value); }),
            "settings/game.json: /a~1b/c~0d: expected a number, found the string \"x\"");
}

}  // namespace
