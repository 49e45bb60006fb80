/*
 * Checks small game helpers, largely through tables of inputs and expected results: clamping to a
 * range, wrapping an index, setting one axis of a node's transform, the layer mask and tags, and
 * ranges read from JSON. The clamp and index tests pass plain values, while the transform test
 * builds a scene for each row. The settings test puts a database, context and field reader
 * together by hand, so it can read JSON parsed in memory.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/assets/AssetError.h"
#include "engine/assets/FieldReader.h"
#include "engine/core/Layers.h"
#include "engine/core/Scene.h"
#include "game/foundation/Bounds.h"
#include "game/foundation/IndexNormalizer.h"
#include "game/foundation/Layer.h"
#include "game/foundation/Tag.h"
#include "game/foundation/TransformExtension.h"
#include "game/foundation/Vector3Bounds.h"

using namespace Extensions;
using Others::FloatBounds;

TEST(BoundsTest, ClampTable) {
  struct Case {
    float min, max, value, expected;
  };
  // The reversed range pins down the order of the checks. For {5, 3} the value 4 is below min and
  // above max; min is tested first, so the answer is 5, where testing max first would give 3.
  const Case cases[] = {
      {-2, 2, -5, -2},
      {-2, 2, 2.5f, 2},
      {-2, 2, 0.7f, 0.7f},
      {-2, 2, 2, 2},
      // min above max: below min gives min, everything else max
      {5, 3, 4, 5},
      {5, 3, 6, 3},
      {5, 3, 1, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "[" << c.min << ", " << c.max << "] " << c.value);
    EXPECT_FLOAT_EQ(Bounds::Clamp(FloatBounds(c.min, c.max), c.value), c.expected);
  }
  EXPECT_EQ(Clamp01(-0.5f), 0.0f);
  EXPECT_EQ(Clamp01(1.5f), 1.0f);
  EXPECT_EQ(Clamp01(0.25f), 0.25f);
}

TEST(BoundsTest, RecordsAreZeroWhenEmpty) {
  // Zero defaults matter to settings too: a bound left out of the JSON keeps this value.
  FloatBounds f;
  Others::Vector3Bounds v;
  EXPECT_EQ(f.min, 0.0f);
  EXPECT_EQ(f.max, 0.0f);
  EXPECT_EQ(v.min, glm::vec3(0.0f));
  EXPECT_EQ(v.max, glm::vec3(0.0f));
}

TEST(IndexNormalizerTest, GetLoopTable) {
  struct Case {
    int index, count, expected;
  };
  // Only the upper side wraps: 7 of 3 gives 1, but -7 of 3 comes back as -7, not as a remainder. A
  // caller that steps backwards has to deal with negative results before using them as an index.
  const Case cases[] = {{2, 3, 2},
                        {3, 3, 0},
                        {7, 3, 1},
                        {-1, 3, -1},
                        {-7, 3, -7},
                        {4, 4, 0},
                        {0, 1, 0},
                        // no valid index at all: no division by zero
                        {0, 0, 0},
                        {5, 0, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(IndexNormalizer::GetLoop(c.index, c.count), c.expected) << c.index << " of " << c.count;
}

TEST(TransformExtensionTest, EachSetterChangesOneComponent) {
  using Setter = void (*)(Engine::Node&, float);
  // Tells each row which getter to read before and after the setter runs.
  enum Vector { World, Local, Scale };
  struct Case {
    Setter set;
    Vector vector;
    int axis;
  };
  const Case cases[] = {
      {TransformExtension::SetX, World, 0},           {TransformExtension::SetY, World, 1},
      {TransformExtension::SetZ, World, 2},           {TransformExtension::SetLocalX, Local, 0},
      {TransformExtension::SetLocalY, Local, 1},      {TransformExtension::SetLocalZ, Local, 2},
      {TransformExtension::SetLocalScaleX, Scale, 0}, {TransformExtension::SetLocalScaleY, Scale, 1},
      {TransformExtension::SetLocalScaleZ, Scale, 2},
  };
  for (const Case& c : cases) {
    Engine::Scene scene;
    Engine::Node& parent = scene.CreateNode("Parent");
    // The parent is moved off the origin so that world and local coordinates differ. Otherwise a
    // setter that confused the two would still pass.
    parent.SetPosition({10, 20, 30});
    Engine::Node& node = scene.CreateNode("Node", &parent);
    node.SetPosition({1, 2, 3});
    node.SetLocalScale({4, 5, 6});
    // Taken before the setter runs and then changed on one axis, so the comparison also proves
    // that the other two components stayed as they were.
    glm::vec3 expected = c.vector == World   ? node.Position()
                         : c.vector == Local ? node.LocalPosition()
                                             : node.LocalScale();
    expected[c.axis] = 9;
    c.set(node, 9);
    const glm::vec3 got = c.vector == World   ? node.Position()
                          : c.vector == Local ? node.LocalPosition()
                                              : node.LocalScale();
    SCOPED_TRACE(testing::Message() << "vector " << c.vector << " axis " << c.axis);
    // The tolerance leaves room for rounding when a position is converted between world and parent
    // space.
    EXPECT_NEAR(got.x, expected.x, 1e-5f);
    EXPECT_NEAR(got.y, expected.y, 1e-5f);
    EXPECT_NEAR(got.z, expected.z, 1e-5f);
  }
}

TEST(ConstantsTest, PlayerMaskAndTags) {
  // The mask is one bit shifted to the layer's index, not the index itself.
  EXPECT_EQ(Constants::Layer::PlayerMask(), 1u << Engine::Layers::NameToLayer("Player"));
  EXPECT_EQ(Constants::Tag::Obstacle, "Obstacle");
  EXPECT_EQ(Constants::Tag::Ground, "Ground");
  EXPECT_EQ(Constants::Tag::Booster, "Booster");
  EXPECT_EQ(Constants::Tag::Player, "Player");
  EXPECT_EQ(Constants::Tag::Bonus, "Bonus");
  EXPECT_EQ(Constants::Tag::Finish, "Finish");
}

namespace {
// A settings record holding both range kinds, as tuning records do.
struct Tuning {
  Others::FloatBounds steer;
  Others::Vector3Bounds box;
  // Ties each member to its JSON key; the range types read their own min and max.
  void ReadFields(Engine::Assets::FieldReader& fields) {
    fields.Read("steer", steer);
    fields.Read("box", box);
  }
};
}  // namespace

TEST(BoundsTest, RangesReadFromAuthoredSettings) {
  Engine::Assets::AssetDatabase database(std::filesystem::temp_directory_path());
  Engine::Assets::LoadContext context(database, "settings/tuning", "settings/tuning.json");
  const Engine::Assets::JsonPath root;
  // box has no "min" here, which must be accepted and leave that bound at zero.
  const auto json =
      nlohmann::json::parse(R"({ "steer": { "min": -2, "max": 2.5 }, "box": { "max": [1, 2, 3] } })");
  Engine::Assets::FieldReader fields(json, context, root);
  Tuning tuning;
  tuning.ReadFields(fields);
  fields.CheckUnknownKeys();
  EXPECT_EQ(tuning.steer.min, -2.0f);
  EXPECT_EQ(tuning.steer.max, 2.5f);
  EXPECT_EQ(tuning.box.min, glm::vec3(0.0f));
  EXPECT_EQ(tuning.box.max, glm::vec3(1, 2, 3));

  // The misspelt key sits inside the range, and CheckUnknownKeys isn't called on this reader, so
  // the error has to come out of reading steer itself.
  const auto typo = nlohmann::json::parse(R"({ "steer": { "mni": -2 } })");
  Engine::Assets::FieldReader bad(typo, context, root);
  try {
    Tuning t;
    t.ReadFields(bad);
    // Reached only when ReadFields returns without throwing.
    ADD_FAILURE() << "a misspelt range key must be reported";
  } catch (const Engine::Assets::AssetError& error) {
    // The message joins the file name given to the context with the JSON path of the range, so an
    // author can find the entry.
    EXPECT_NE(std::string(error.what()).find("settings/tuning.json: /steer"), std::string::npos)
        << error.what();
  }
}
