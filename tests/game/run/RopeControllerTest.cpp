// The rope the robber hangs on: its anchor at the roof, its growth with the descent, the
// reset to its authored length, its end attachments and the developer keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/AssetError.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/loop/FrameLoop.h"
#include "engine/rope/Rope.h"
#include "engine/rope/RopeAssets.h"
#include "engine/rope/RopeAttachment.h"
#include "game/character/controller/CharacterController.h"
#include "game/run/RunRegistration.h"
#include "game/run/rope/RopeController.h"

using Controllers::RopeController;
using Gameplay::Character::CharacterController;

namespace {

constexpr float kFrame = 0.125f;

// An anchor carrying the rope, its cursor and two end attachments (one on the anchor, one on
// a child standing in for the robber).
constexpr const char* kRope = R"({
  "name": "RopeAnchor", "position": [3, 10, -2],
  "components": [
    { "type": "Rope", "restLength": 8 },
    { "type": "RopeCursor" },
    { "type": "RopeAttachment", "particle": "first" },
    { "type": "RopeController", "rope": "@:Rope", "cursor": "@:RopeCursor",
      "endAttachments": ["@:RopeAttachment", "@Robber:RopeAttachment"] }
  ],
  "children": [{ "name": "Robber", "position": [0, -8, 0],
                 "components": [{ "type": "RopeAttachment", "rope": "@:Rope", "particle": "last" }] }] })";

struct RopeControllerTest : testing::Test {
  Engine::Assets::ComponentRegistry components;
  Engine::Assets::AssetDatabase database{std::string(RAPPEL_SOURCE_DIR) + "/assets", &components};
  Engine::Scene scene;
  Engine::FrameLoop loop{scene};
  Engine::Node* anchor = nullptr;
  RopeController* controller = nullptr;
  Engine::Rope* rope = nullptr;
  std::vector<Engine::RopeAttachment*> ends;

  RopeControllerTest() {
    Engine::Input::Reset();
    Engine::RegisterRopeComponents(components);
    if (!components.Has("RopeController")) Game::RegisterRunComponents(components);
    database.SetJson("prefabs/test_rope", nlohmann::json::parse(kRope));
    anchor = &database.Load<Engine::Assets::Prefab>("prefabs/test_rope")->Instantiate(scene, components);
    controller = anchor->Get<RopeController>();
    rope = anchor->Get<Engine::Rope>();
    ends = {anchor->Get<Engine::RopeAttachment>(),
            anchor->FindChild("Robber")->Get<Engine::RopeAttachment>()};
  }
  ~RopeControllerTest() override {
    Engine::Input::Reset();
    CharacterController::OnMoveDown.Clear();
  }

  static void Report(float y) { CharacterController::OnMoveDown.Raise(y, 0.5f); }
  void HoldKey(Engine::Key key, bool down) {
    Engine::Input::Queue(Engine::InputEvent::KeyEvent(
        down ? Engine::InputEvent::Type::KeyDown : Engine::InputEvent::Type::KeyUp, key));
  }
};

}  // namespace

TEST_F(RopeControllerTest, GrowsBySixthOfEveryDescentCountedFromTheFirstReport) {
  EXPECT_EQ(controller->DefaultLength(), 8.0f);
  struct Step {
    float y;
    float length;  // rest length after the report
  };
  const Step road[] = {
      {30, 8},     // the first report only records
      {24, 9},     // 6 down: one more metre
      {24, 9},     // the same report again (a second relay) adds nothing
      {27, 8.5f},  // up again: shorter
      {0, 13},     // down to exactly 0...
      {-6, 13},    // ...which reads as "no report yet": this one only records
      {-12, 14},
  };
  for (const Step& step : road) {
    Report(step.y);
    EXPECT_FLOAT_EQ(rope->RestLength(), step.length) << "after y " << step.y;
  }
}

TEST_F(RopeControllerTest, ResetReturnsToTheLengthItWasCreatedWith) {
  Report(40);
  Report(10);
  ASSERT_FLOAT_EQ(rope->RestLength(), 13);
  controller->Reset();
  EXPECT_FLOAT_EQ(rope->RestLength(), 8);
  EXPECT_EQ(controller->LastY(), 0.0f);
  Report(20);  // first after the reset: records only
  EXPECT_FLOAT_EQ(rope->RestLength(), 8);
  Report(14);
  EXPECT_FLOAT_EQ(rope->RestLength(), 9);
}

TEST_F(RopeControllerTest, AttachAndDetachSwitchEveryEndAndReportsStillGrowTheRope) {
  controller->Detach();
  for (auto* end : ends) EXPECT_FALSE(end->IsEnabled());
  Report(12);
  Report(6);
  EXPECT_FLOAT_EQ(rope->RestLength(), 9) << "detached, the rope still follows the reports";
  controller->Attach();
  for (auto* end : ends) EXPECT_TRUE(end->IsEnabled());
  loop.Run(4, kFrame);
  EXPECT_EQ(rope->Positions().front(), anchor->Position()) << "pinned again";
}

TEST_F(RopeControllerTest, LoadMovesTheAnchorToTheRoofHeightKeepingXAndZ) {
  controller->Load(57.5f);
  EXPECT_EQ(anchor->Position(), glm::vec3(3, 57.5f, -2));
}

TEST_F(RopeControllerTest, DeveloperKeysChangeTheLengthByTheFrameTime) {
  HoldKey(Engine::Key::Down, true);
  loop.Run(8, kFrame);  // one second
  EXPECT_FLOAT_EQ(rope->RestLength(), 9);
  HoldKey(Engine::Key::Down, false);
  loop.Run(1, kFrame);
  EXPECT_FLOAT_EQ(rope->RestLength(), 9) << "released: no change";

  HoldKey(Engine::Key::Up, true);
  loop.Run(40, kFrame);  // five seconds would take it to 4: it stops once at 6.5 or less
  EXPECT_LE(rope->RestLength(), RopeController::kMinDeveloperLength);
  EXPECT_GT(rope->RestLength(), RopeController::kMinDeveloperLength - kFrame);
  const float stopped = rope->RestLength();
  loop.Run(4, kFrame);
  EXPECT_EQ(rope->RestLength(), stopped);
}

TEST_F(RopeControllerTest, ADestroyedRopeHearsNoMoreReports) {
  scene.Destroy(*anchor);
  loop.Run(1, kFrame);
  EXPECT_FALSE(CharacterController::OnMoveDown.HasHandlers());
  Report(10);  // would reach freed memory if it were still subscribed
}

TEST_F(RopeControllerTest, TheRopeAndItsCursorAreRequired) {
  struct Case {
    const char* fields;
    const char* missing;
  };
  const Case cases[] = {{R"("cursor": "@:RopeCursor")", "rope"}, {R"("rope": "@:Rope")", "cursor"}};
  int index = 0;
  for (const Case& c : cases) {
    const std::string path = "prefabs/bad_rope_" + std::to_string(index++);
    database.SetJson(path, nlohmann::json::parse(std::string(R"({ "name": "Bad", "components": [
        { "type": "Rope" }, { "type": "RopeCursor" }, { "type": "RopeController", )") +
                                                 c.fields + "}] }"));
    try {
      database.Load<Engine::Assets::Prefab>(path);
      ADD_FAILURE() << c.missing << " was not required";
    } catch (const Engine::Assets::AssetError& e) {
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.missing), std::string::npos) << e.what();
    }
  }
}
