// Rope components from authored JSON, through the asset database.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <glm/geometric.hpp>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/AssetError.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/SceneLoader.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/loop/FrameLoop.h"
#include "engine/rope/Rope.h"
#include "engine/rope/RopeAssets.h"
#include "engine/rope/RopeAttachment.h"
#include "engine/rope/RopeCollider.h"
#include "engine/rope/RopeCursor.h"

using namespace Engine;
using Engine::Assets::AssetError;

namespace {

// One simulated frame of 1/60 s, so the frame counts in the tests read as time: 120 frames are 2
// s.
constexpr float kFrame = 1.0f / 60.0f;

// Declaration order matters here: the database is given the registry's address and the loop is
// built on the scene, so each must come after what it uses, and is destroyed before it. The rope
// component types are registered in the constructor body, after the database has the pointer but
// before a test can load a prefab that names them.
struct RopeAssetsTest : testing::Test {
  Assets::ComponentRegistry registry;
  Assets::AssetDatabase database{std::filesystem::path(RAPPEL_SOURCE_DIR) / "assets", &registry};
  Scene scene;
  FrameLoop loop{scene};

  RopeAssetsTest() { RegisterRopeComponents(registry); }

  // Stores the JSON in the database under the path, then loads that same path as a prefab and
  // instantiates it into the fixture's scene. The path stays loadable afterwards, so a test can
  // make a second instance without repeating the JSON. Malformed JSON throws from parse before the
  // database is touched.
  Node& Instantiate(const std::string& path, const char* json) {
    database.SetJson(path, nlohmann::json::parse(json));
    return database.Load<Assets::Prefab>(path)->Instantiate(scene, registry);
  }
  void Frames(int count) { loop.Run(count, kFrame); }
};

// The rig of the game in small: a rope from an anchor on the roof edge down to the robber,
// its length changed at the anchor end, a roof it must lie on, and a loose marker pin.
constexpr const char* kRig = R"({
  "name": "Rig",
  "children": [
    {"name": "Anchor", "position": [0, 10, 0]},
    {"name": "Robber", "position": [0, 7, 0]},
    {"name": "Roof", "position": [-2, 9.5, 0],
     "components": [{"type": "RopeCollider", "center": [0, -0.25, 0], "size": [4, 0.5, 2]}]},
    {"name": "Line",
     "components": [
       {"type": "Rope", "restLength": 2, "spacing": 0.5, "gravity": [0, -5, 0], "damping": 1, "iterations": 20,
        "maxSubstep": 0.005, "maxSubsteps": 10, "radius": 0.05, "maxSpeed": 30, "compressionStiffness": 0.2,
        "maxParticles": 40},
       {"type": "RopeCursor", "end": "start", "length": 3},
       {"type": "RopeAttachment", "target": "@Anchor", "particle": "first"},
       {"type": "RopeAttachment", "rope": "@Line:Rope", "target": "@Robber", "particle": "last"},
       {"type": "RopeAttachment", "particle": 2, "enabled": false}
     ]}
  ]
})";

}  // namespace

// No frame runs in this test: fields, rope lengths and resolved references are checked just as
// instantiation leaves them.
TEST_F(RopeAssetsTest, AuthoredFieldsReachTheComponents) {
  Node& rig = Instantiate("prefabs/test_rope", kRig);
  Node& line = *rig.FindChild("Line");
  const Rope& rope = *line.Get<Rope>();
  EXPECT_FLOAT_EQ(rope.spacing, 0.5f);
  EXPECT_EQ(rope.gravity, glm::vec3(0, -5, 0));
  EXPECT_FLOAT_EQ(rope.damping, 1.0f);
  EXPECT_EQ(rope.iterations, 20);
  EXPECT_FLOAT_EQ(rope.maxSubstep, 0.005f);
  EXPECT_EQ(rope.maxSubsteps, 10);
  EXPECT_FLOAT_EQ(rope.radius, 0.05f);
  EXPECT_FLOAT_EQ(rope.maxSpeed, 30.0f);
  EXPECT_FLOAT_EQ(rope.compressionStiffness, 0.2f);
  EXPECT_EQ(rope.maxParticles, 40);
  EXPECT_FLOAT_EQ(rope.RestLength(), 3.0f) << "the cursor's length replaces the rope's";

  const RopeCursor& cursor = *line.Get<RopeCursor>();
  EXPECT_EQ(cursor.end, RopeEnd::Start);
  // The cursor's JSON names no rope, so it must have found the one on its own node.
  EXPECT_EQ(cursor.GetRope(), &rope);

  std::vector<RopeAttachment*> pins;
  // Get returns a single component, while this node carries three attachments, so all components
  // are walked. The pins are collected in component order, and the indices below rely on that
  // being the authored order.
  for (std::size_t i = 0; i < line.ComponentCount(); ++i)
    if (auto* pin = dynamic_cast<RopeAttachment*>(&line.ComponentAt(i))) pins.push_back(pin);
  // Stops the test here on a wrong count, since pins[0] to pins[2] are dereferenced next.
  ASSERT_EQ(pins.size(), 3u);
  EXPECT_EQ(pins[0]->Target(), rig.FindChild("Anchor"));
  EXPECT_EQ(pins[0]->particle, RopeParticle::First);
  EXPECT_EQ(pins[1]->Target(), rig.FindChild("Robber"));
  // This pin names its rope explicitly, as "@Line:Rope", where the other two leave the key out.
  EXPECT_EQ(pins[1]->GetRope(), &rope);
  EXPECT_EQ(pins[1]->particle, RopeParticle::Last);
  EXPECT_EQ(pins[2]->Target(), &line) << "no target: its own node";
  // 7 is the particle count of this rope: 3 m at 0.5 m gives six segments and seven particles.
  EXPECT_EQ(pins[2]->ParticleIndex(7), 2);
  EXPECT_FALSE(pins[2]->IsEnabled());

  // The size is the full extent and the center is relative to the node: the top lies at 9.5 - 0.25
  // + 0.5 / 2 = 9.5, and x runs from -2 - 2 to -2 + 2.
  const RopeCollider& roof = *rig.FindChild("Roof")->Get<RopeCollider>();
  EXPECT_EQ(roof.center, glm::vec3(0, -0.25f, 0));
  EXPECT_EQ(roof.size, glm::vec3(4, 0.5f, 2));

  // A second instance pins to its own nodes.
  Node& other = database.Load<Assets::Prefab>("prefabs/test_rope")->Instantiate(scene, registry);
  // The scene now holds two nodes named Anchor, so "@Anchor" has to resolve within each instance
  // and not by a search of the whole scene.
  EXPECT_EQ(other.FindChild("Line")->Get<RopeAttachment>()->Target(), other.FindChild("Anchor"));
}

// Only the two end pins act here. The rig's third pin is authored as disabled, so particle 2 hangs
// free.
TEST_F(RopeAssetsTest, AuthoredRopeHangsPinnedAtItsRestLength) {
  Node& rig = Instantiate("prefabs/test_rope", kRig);
  const Rope& rope = *rig.FindChild("Line")->Get<Rope>();
  Node& robber = *rig.FindChild("Robber");
  Frames(1);
  EXPECT_EQ(rope.ParticleCount(), 7) << "3 m at 0.5 m spacing";
  robber.SetPosition({1, 8, 0});
  Frames(120);
  EXPECT_NEAR(glm::distance(rope.Positions().front(), glm::vec3(0, 10, 0)), 0.0f, 1e-4f);
  EXPECT_NEAR(glm::distance(rope.Positions().back(), glm::vec3(1, 8, 0)), 0.0f, 1e-4f);
  // 3 m between pins 2.24 m apart: slack, so the rope keeps about its rest length.
  EXPECT_NEAR(rope.CurrentLength(), 3.0f, 0.1f);
}

TEST_F(RopeAssetsTest, AuthoredRoofHoldsTheRope) {
  // The robber walks off the roof's edge and climbs down: the rope bends over the edge and
  // the authored collider (top at y = 9.5, x from -4 to 0) keeps every particle out of it.
  Node& rig = Instantiate("prefabs/test_rope", kRig);
  const Rope& rope = *rig.FindChild("Line")->Get<Rope>();
  // Puts the anchor 0.3 m above the roof's top and 1.5 m in from its edge at x = 0.
  rig.FindChild("Anchor")->SetPosition({-1.5f, 9.8f, 0});
  Node& robber = *rig.FindChild("Robber");
  // The robber is led around the box in steps: above the roof, then out past the edge at the same
  // height, then straight down outside it. This way the pinned end is never dragged through the
  // collider. Around the edge the final route is about 1.53 + 0.95 = 2.48 m, so the 3 m rope stays
  // slack.
  robber.SetPosition({-1.5f, 10, 0.5f});
  Frames(10);
  robber.SetPosition({0.3f, 10, 0});
  Frames(30);
  robber.SetPosition({0.3f, 8.6f, 0});
  Frames(180);
  int overTheRoof = 0;
  // Leaves out 0.1 m at either edge, where the rope bends over and particles may already be on
  // their way down.
  for (const glm::vec3& p : rope.Positions())
    if (p.x > -3.9f && p.x < -0.1f) {
      ++overTheRoof;
      EXPECT_GE(p.y, 9.5f - 1e-3f) << p.x;
    }
  // Without this count the height check above would also pass if no particle were over the roof.
  EXPECT_GE(overTheRoof, 2) << "the rope lies on the roof";
  EXPECT_LT(rope.Positions().back().y, 9.0f) << "and hangs down past its edge";
}

TEST_F(RopeAssetsTest, CursorEndCarriesThePartialSegmentFromTheStart) {
  // 2.2 m at 0.5 m: four full segments and one of 0.2 m, which belongs next to the cursor's
  // end, so that length changes there move no other segment.
  struct Case {
    const char* end;
    bool partialAtStart;
  };
  const Case cases[] = {{"start", true}, {"end", false}};
  // Numbers the prefab paths, and also spreads the ropes out: it is already incremented when the
  // position is set, so they hang at x = 5 and x = 10 in the shared scene.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.end);
    // The cursor has no length of its own here, so the rope's 2.2 m stands.
    const std::string json = std::string(R"({"name": "Hang", "position": [0, 10, 0], "components": [
        {"type": "Rope", "restLength": 2.2, "spacing": 0.5},
        {"type": "RopeCursor", "end": ")") +
                             c.end + R"("},
        {"type": "RopeAttachment", "particle": "first"}]})";
    Node& hang = Instantiate("prefabs/test_hang_" + std::to_string(n++), json.c_str());
    hang.SetPosition({static_cast<float>(n) * 5.0f, 10, 0});
    const Rope& rope = *hang.Get<Rope>();
    // Four seconds for the free end to drop and come to rest, so that the distances between
    // particles show the segment lengths.
    Frames(240);
    // 2.2 / 0.5 rounds up to five segments, hence six particles. It must hold before p[4] and p[5]
    // are read.
    ASSERT_EQ(rope.ParticleCount(), 6);
    const auto p = rope.Positions();
    const float first = glm::distance(p[0], p[1]);
    const float last = glm::distance(p[4], p[5]);
    // The tolerance leaves room for a little stretch under the rope's weight, yet is far too small
    // to confuse 0.2 m with 0.5 m.
    EXPECT_NEAR(c.partialAtStart ? first : last, 0.2f, 0.03f);
    EXPECT_NEAR(c.partialAtStart ? last : first, 0.5f, 0.03f);
  }
}

TEST_F(RopeAssetsTest, BadValuesNameTheFileAndJsonPath) {
  struct Case {
    const char* component;
    const char* where;  // the JSON path in the message
    const char* what;   // part of the explanation
  };
  const Case cases[] = {
      {R"({"type": "Rope", "restLength": -2})", "/components/0/restLength", "at least 0.001"},
      {R"({"type": "Rope", "spacing": 0})", "/components/0/spacing", "at least 0.001"},
      {R"({"type": "Rope", "iterations": 0})", "/components/0/iterations", "1 to 256"},
      {R"({"type": "Rope", "iterations": 2.5})", "/components/0/iterations", "integer"},
      {R"({"type": "Rope", "damping": -1})", "/components/0/damping", "0 or more"},
      {R"({"type": "Rope", "maxSubstep": 0})", "/components/0/maxSubstep", "above 0"},
      {R"({"type": "Rope", "compressionStiffness": 2})", "/components/0/compressionStiffness", "0 to 1"},
      {R"({"type": "Rope", "maxParticles": 2})", "/components/0/maxParticles", "0 (no limit) or from 3"},
      {R"({"type": "Rope", "maxParticles": -1})", "/components/0/maxParticles", "0 (no limit) or from 3"},
      {R"({"type": "Rope", "gravity": [0, -9.81]})", "/components/0/gravity", ""},
      {R"({"type": "Rope", "length": 5})", "length", ""},
      {R"({"type": "RopeCursor", "end": "middle"})", "/components/0/end", "\"start\""},
      {R"({"type": "RopeCursor", "length": 0})", "/components/0/length", "at least 0.001"},
      {R"({"type": "RopeCursor", "rope": "@:Rope"})", "/components/0/rope", "no Rope"},
      {R"({"type": "RopeAttachment", "particle": "middle"})", "/components/0/particle",
       "\"first\", \"last\""},
      {R"({"type": "RopeAttachment", "particle": -1})", "/components/0/particle", "index from 0"},
      {R"({"type": "RopeAttachment", "particle": 1.5})", "/components/0/particle", "index from 0"},
      {R"({"type": "RopeAttachment", "target": "@Nowhere"})", "/components/0/target", "Nowhere"},
      {R"({"type": "RopeAttachment", "target": "Anchor"})", "/components/0/target", ""},
      {R"({"type": "RopeCollider", "size": [1, 1, 0]})", "/components/0/size", "above 0"},
      {R"({"type": "RopeCollider", "center": 1})", "/components/0/center", ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.component);
    // A path of its own for each row ties the message to that row's document. The ".json" added in
    // the check below also keeps bad_rope_1 from matching bad_rope_10.
    const std::string path = "prefabs/bad_rope_" + std::to_string(n++);
    // The component under test is the only one in the array, which is why the expected paths start
    // with /components/0.
    nlohmann::json json = {{"name", "Bad"},
                           {"components", nlohmann::json::array({nlohmann::json::parse(c.component)})}};
    database.SetJson(path, json);
    try {
      // Loading alone must reject the value, as nothing is instantiated. SetJson stays outside the
      // try block, so only an error from Load counts.
      database.Load<Assets::Prefab>(path);
      // Records the failure without leaving the loop, so the remaining rows are still tried. An
      // exception of a type other than AssetError is not caught here and ends the test as failed.
      ADD_FAILURE() << "accepted";
    } catch (const AssetError& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find(path + ".json"), std::string::npos) << message;
      EXPECT_NE(message.find(c.where), std::string::npos) << message;
      EXPECT_NE(message.find(c.what), std::string::npos) << message;
    }
  }
}
