/*
 * Checks the searchlight sweep as a setting and as motion. A sweep with simple numbers is played
 * on plain nodes, the frame loop is advanced to chosen times, and the yaw is compared with values
 * worked out by hand. Other tests load the same type from JSON to check its defaults and its error
 * messages. Angles are compared around the circle, because a yaw set as -30 may read back as 330.
 */
#include <gtest/gtest.h>

#include "HelicopterFixture.h"
#include "engine/assets/AssetError.h"
#include "engine/tween/EaseNames.h"
#include "game/obstacles/helicopter/HelicopterSpotLightAnimation.h"

using namespace HelicopterTest;
using Gameplay::Obstacles::HelicopterSpotLightAnimation;

namespace {

struct HelicopterSpotLightAnimationTest : HelicopterFixture {
  HelicopterSpotLightAnimation sweep;
  HelicopterSpotLightAnimationTest() {
    // Linear from -30 to 30 in 2 seconds is 30 degrees a second, so the light passes yaw 0 after 1
    // second. The expected marks below rest on these numbers.
    sweep.duration = 2.0f;
    sweep.widthAngleBounds = {-30.0f, 30.0f};
    sweep.ease = Engine::Ease::Linear;
  }
  // Frames of 0.05 s (a frame's delta is clamped, so no single long step).
  void Advance(float seconds) { loop.Run(static_cast<int>(seconds / 0.05f + 0.5f), 0.05f); }
  Engine::Node& Light(const char* name, const glm::vec3& euler) {
    Engine::Node& node = scene.CreateNode(name);
    node.SetLocalEulerAngles(euler);
    return node;
  }
  // Each text in a file of its own: settings/bad-sweep-<n>.
  std::string ErrorOf(const std::string& text) {
    // A new path for each call, as the database keeps what it has read.
    const std::string path = "settings/bad-sweep-" + std::to_string(++_files);
    Write(path, text);
    try {
      database.Load<HelicopterSpotLightAnimation>(path);
    } catch (const Engine::Assets::AssetError& error) {
      return error.what();
    }
    return "no error";
  }

 private:
  int _files = 0;
};

void ExpectEuler(const glm::vec3& actual, const glm::vec3& expected) {
  for (int axis = 0; axis < 3; ++axis) {
    // Compares modulo a full turn: 330 against -30 differs by 360, which counts as 0.
    const float difference = Engine::NormalizeDegrees(actual[axis] - expected[axis]);
    // The shorter way round is taken, so a difference of 359.98 counts as 0.02 and passes.
    EXPECT_NEAR(std::min(difference, 360.0f - difference), 0.0f, 0.05f) << "axis " << axis;
  }
}

}  // namespace

TEST_F(HelicopterSpotLightAnimationTest, BoundsKeepTheLightsPitchAndRollAndTakeTheSweepsYaws) {
  // The light's own yaw of 77 must not appear in either bound.
  const Others::Vector3Bounds bounds = sweep.GetBounds(Light("Light", {10.0f, 77.0f, 5.0f}));
  ExpectEuler(bounds.min, {10.0f, -30.0f, 5.0f});
  ExpectEuler(bounds.max, {10.0f, 30.0f, 5.0f});
  // Exact on purpose, since ExpectEuler would also accept 330. Interpolating from 330 to 30 would
  // cover 300 degrees instead of 60.
  EXPECT_EQ(bounds.min.y, -30.0f);
  EXPECT_EQ(bounds.max.y, 30.0f);
}

TEST_F(HelicopterSpotLightAnimationTest, PlaySetsEveryLightToTheStartAtOnceAndSwingsThemTogether) {
  Engine::Node& a = Light("A", {15.0f, 50.0f, 0.0f});
  Engine::Node& b = Light("B", {0.0f, 0.0f, 0.0f});
  Engine::Node* lights[] = {&a, &b};
  Engine::Sequence sequence = sweep.Play(lights);
  ASSERT_TRUE(sequence.IsActive());
  // No frame has run since Play, so the start yaw must have been set by Play itself. The two
  // lights differ in pitch and each keeps its own.
  ExpectEuler(a.LocalEulerAngles(), {15.0f, -30.0f, 0.0f});
  ExpectEuler(b.LocalEulerAngles(), {0.0f, -30.0f, 0.0f});
  EXPECT_FLOAT_EQ(sequence.Duration(false), 2.0f);  // one loop is one sweep

  // Yoyo forever: -30 at 0, 30 at one duration, -30 at two, 30 at three, ...
  const struct {
    float at;
    float yaw;
  } marks[] = {{1.0f, 0.0f}, {2.0f, 30.0f}, {3.0f, 0.0f}, {4.0f, -30.0f}, {6.0f, 30.0f}, {41.0f, 0.0f}};
  float time = 0.0f;
  for (const auto& mark : marks) {
    // The marks are absolute times, so each step advances by the gap to the one before. A full
    // there-and-back takes 4 seconds: 41 is ten of them plus 1 second, halfway through an outward
    // leg, hence yaw 0.
    Advance(mark.at - time);
    time = mark.at;
    SCOPED_TRACE(mark.at);
    ExpectEuler(a.LocalEulerAngles(), {15.0f, mark.yaw, 0.0f});
    ExpectEuler(b.LocalEulerAngles(), {0.0f, mark.yaw, 0.0f});
  }
  EXPECT_TRUE(sequence.IsActive());
}

TEST_F(HelicopterSpotLightAnimationTest, EachLegFollowsTheEaseBothWays) {
  const struct {
    Engine::Ease ease;
    float quarter, threeQuarters;  // the eased fraction a quarter and three quarters through
  } cases[] = {{Engine::Ease::Linear, 0.25f, 0.75f},
               {Engine::Ease::InOutSine, 0.1464466f, 0.8535534f},
               {Engine::Ease::OutQuad, 0.4375f, 0.9375f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.ease));
    sweep.ease = c.ease;
    Engine::Node& light = Light("Light", {0.0f, 0.0f, 0.0f});
    Engine::Node* lights[] = {&light};
    Engine::Sequence sequence = sweep.Play(lights);
    Advance(0.5f);  // a quarter into the first leg
    // For OutQuad this is -30 + 60 * 0.4375 = -3.75 degrees.
    EXPECT_NEAR(SignedYaw(light), -30.0f + 60.0f * c.quarter, 1e-2f);
    Advance(2.0f);  // a quarter into the way back: the same curve played backwards
    // At 2.5 seconds the light is 0.5 seconds into its return, where the outward curve was at
    // three quarters: 26.25 degrees for OutQuad. Easing the return afresh would give 3.75. Linear
    // and InOutSine are symmetric and give the same yaw either way, so OutQuad is the case that
    // tells them apart.
    EXPECT_NEAR(SignedYaw(light), -30.0f + 60.0f * c.threeQuarters, 1e-2f);
    // The sweep loops without end, so it is stopped before the next case starts its own.
    sequence.Kill();
  }
}

TEST_F(HelicopterSpotLightAnimationTest, PlayWithoutLightsStartsNothing) {
  EXPECT_FALSE(sweep.Play({}).IsActive());
  // The inactive handle alone would not show a tween left running in the scene.
  EXPECT_EQ(ActiveTweens(), 0);
}

TEST_F(HelicopterSpotLightAnimationTest, AssetReadsItsFieldsWithDefaultsForMissingOnes) {
  // The bounds lie on both sides of 180 and must come back as written, with 210 not wrapped to
  // -150.
  Write("settings/sweep",
        R"({ "duration": 0.8, "widthAngleBounds": { "min": 150, "max": 210 }, "ease": "OutCubic" })");
  auto loaded = database.Load<HelicopterSpotLightAnimation>("settings/sweep");
  EXPECT_FLOAT_EQ(loaded->duration, 0.8f);
  EXPECT_FLOAT_EQ(loaded->widthAngleBounds.min, 150.0f);
  EXPECT_FLOAT_EQ(loaded->widthAngleBounds.max, 210.0f);
  EXPECT_EQ(loaded->ease, Engine::Ease::OutCubic);

  Write("settings/empty-sweep", "{}");
  auto defaults = database.Load<HelicopterSpotLightAnimation>("settings/empty-sweep");
  // Expected values come from a default-built object, so the test still holds when the defaults
  // change.
  const HelicopterSpotLightAnimation fresh;
  EXPECT_EQ(defaults->duration, fresh.duration);
  EXPECT_EQ(defaults->ease, fresh.ease);
}

// The bounds of -100 and 100 are fine one by one but span 200 degrees, over the limit. For an
// unknown ease the message must mention a valid name, here InOutSine.
TEST_F(HelicopterSpotLightAnimationTest, BadAssetsNameTheFileAndTheField) {
  const struct {
    const char* text;
    const char* path;
    const char* says;
  } cases[] = {
      {R"({ "duration": 0 })", "/duration", "more than 0 seconds"},
      {R"({ "duration": -1 })", "/duration", "more than 0 seconds"},
      {R"({ "duration": "slow" })", "/duration", "number"},
      {R"({ "widthAngleBounds": { "min": -100, "max": 100 } })", "/widthAngleBounds", "less than 180"},
      {R"({ "widthAngleBounds": { "min": -10, "maximum": 10 } })", "/widthAngleBounds", "maximum"},
      {R"({ "ease": "Sideways" })", "/ease", "InOutSine"},
      {R"({ "durations": 1 })", "durations", "duration"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string error = ErrorOf(c.text);
    EXPECT_NE(error.find("settings/bad-sweep"), std::string::npos) << error;
    EXPECT_NE(error.find(c.path), std::string::npos) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}
