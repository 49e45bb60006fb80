/*
 * Parses small JSON values into materials and checks the fields read, the defaults left for absent
 * keys, the JSON path reported for a rejected field, and that copies get an identity of their own.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/render/Material.h"

using namespace Engine;

TEST(Material, ReadsEveryField) {
  const auto m = Material::FromJson(nlohmann::json::parse(
      R"({"color": [1, 0.5, 0.25], "alpha": 0.5, "emissive": [0.1, 0.2, 0.3], "mode": "transparent", "lit": false})"));
  // The separate alpha key fills the fourth component of a three-number colour.
  EXPECT_EQ(m.color, glm::vec4(1.0f, 0.5f, 0.25f, 0.5f));
  EXPECT_EQ(m.emissive, glm::vec3(0.1f, 0.2f, 0.3f));
  EXPECT_EQ(m.mode, BlendMode::Transparent);
  EXPECT_FALSE(m.lit);
  const auto defaults = Material::FromJson(nlohmann::json::object());
  EXPECT_EQ(defaults.mode, BlendMode::Opaque);
  EXPECT_TRUE(defaults.lit);
  // A four-number colour carries its own alpha.
  EXPECT_EQ(Material::FromJson(nlohmann::json::parse(R"({"color": [0, 0, 0, 0.25]})")).color.a, 0.25f);
}

TEST(Material, BadFieldsNameTheirJsonPath) {
  struct Case {
    const char* json;
    const char* path;
  };
  const Case cases[] = {
      {R"([1, 2])", ""},
      {R"({"color": [1, 0]})", "/color"},
      {R"({"color": [1, "x", 0]})", "/color/1"},
      {R"({"emissive": [1, 0, 0, 1]})", "/emissive"},
      {R"({"mode": "glass"})", "/mode"},
      {R"({"lit": 1})", "/lit"},
      {R"({"alpha": 2})", "/alpha"},
      {R"({"colour": [1, 1, 1]})", "/colour"},
  };
  for (const Case& c : cases) {
    try {
      Material::FromJson(nlohmann::json::parse(c.json));
      // Reaching this line means nothing was thrown, which is itself the failure.
      ADD_FAILURE() << c.json << " was accepted";
    } catch (const MaterialError& error) {
      EXPECT_EQ(error.path, c.path) << c.json;
      EXPECT_FALSE(error.message.empty());
    }
  }
}

TEST(Material, CopiesAreDistinctMaterials) {
  Material a;
  Material b = a;
  EXPECT_NE(a.Id(), b.Id());
  // Assignment is checked apart from copy construction: b must not take over a's id.
  b = a;
  EXPECT_NE(a.Id(), b.Id());
}
