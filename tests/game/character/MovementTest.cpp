// The robber's movement: descent with progress, steering across the facade, push-offs from
// the wall, snapping to a point and the reset onto the roof.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/AssetError.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/loop/FrameLoop.h"
#include "engine/services/NullHaptics.h"
#include "engine/services/RecordingHaptics.h"
#include "engine/tween/TweenManager.h"
#include "game/character/CharacterRegistration.h"
#include "game/character/movement/CharacterMoveController.h"
#include "game/character/movement/PushOffAnimation.h"
#include "game/presentation/AudioController.h"
#include "tests/support/AllocationCounter.h"

using Engine::Services::ImpactStyle;
using Gameplay::Character::CharacterMoveController;
using Gameplay::Character::PushOffAnimation;

namespace {

// Five frames make 0.25 s, one leg of the fixture's push-off, so turning points and ends fall on
// frame boundaries.
constexpr float kFrame = 0.05f;

struct MovementTest : testing::Test {
  Engine::Scene scene;
  Engine::FrameLoop loop{scene};
  Engine::Services::RecordingHaptics haptics;
  Controllers::AudioController& audio =
      scene.CreateNode("Audio").AddComponent<Controllers::AudioController>();
  // The facade the robber hangs on, away from the origin: local z differs from world z.
  Engine::Node& wall = scene.CreateNode("Wall");
  Engine::Node& robber = scene.CreateNode("Robber", &wall);
  CharacterMoveController& move = robber.AddComponent<CharacterMoveController>();

  // Out to local z -1 and back to 0, a quarter second each way.
  PushOffAnimation pushOff{0.25f, {0.0f, -1.0f}, Engine::Ease::Linear, Engine::Ease::Linear};

  int pushOvers = 0;
  // In each entry x holds the height and y holds the fraction descended, so reports[0].y is a
  // percentage and not a coordinate.
  std::vector<glm::vec2> reports;  // (y, percent)

  MovementTest() {
    audio.SetHaptics(&haptics);
    {
      Engine::LogCapture quiet;  // no store is set: the switches (all on) are not saved
      audio.Initialize();
    }
    // With the wall at z 7, local z -1 is world z 6. A push-off that wrote world z by mistake
    // would miss the values the tests expect.
    wall.SetPosition({3, 0, 7});
    move.Initialize();
    move.OnPushOver.Subscribe([this] { ++pushOvers; });
    move.OnMoveDown.Subscribe([this](float y, float percent) { reports.emplace_back(y, percent); });
  }

  void Frames(int count) { loop.Run(count, kFrame); }
  // Each finished push-off is one light tick, never a stronger pulse.
  int PushOffTicks() const {
    EXPECT_EQ(haptics.ImpactCount(ImpactStyle::Medium) + haptics.ImpactCount(ImpactStyle::Heavy), 0);
    return haptics.ImpactCount(ImpactStyle::Light);
  }
};

// The top is the roof: Reset moves the node to max, and x and z of 0 put it at the world origin's
// column until a test places it elsewhere.
Others::Vector3Bounds Range(float bottom, float top) {
  Others::Vector3Bounds bounds;
  bounds.min = {0, bottom, 0};
  bounds.max = {0, top, 0};
  return bounds;
}

}  // namespace

// The fraction is (top - y) / (top - bottom), taken after the step and held within 0 and 1. From
// 100 down to 99 in a range of 0 to 100 it is 1 / 100 = 0.01. An empty range would divide by zero,
// so it counts as fully descended wherever the node is.
TEST_F(MovementTest, MoveDownLowersTheNodeAndReportsTheFractionDescended) {
  struct Case {
    float bottom, top, startY, step;
    float y, percent;
  };
  const Case cases[] = {
      {0, 100, 100, 1, 99, 0.01f},  // one step below the roof
      {0, 100, 0.5f, 1, -0.5f, 1},  // past the bottom: stays 1
      {0, 100, 120, 1, 119, 0},     // above the roof: 0
      {10, 30, 20, 0, 20, 0.5f},    // a zero step still reports
      {5, 5, 5, 1, 4, 1},           // an empty range: always 1
      {5, 5, 9, 1, 8, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "range " << c.bottom << ".." << c.top << " from y " << c.startY);
    // Reset comes before SetPosition because it moves the node to the top of the range and would
    // overwrite the case's starting height.
    move.Reset(Range(c.bottom, c.top));
    robber.SetPosition({1.5f, c.startY, -2});
    // Dropping the previous case's report makes the size check below mean that this one MoveDown
    // reported exactly once.
    reports.clear();
    move.MoveDown(c.step);
    // Exact comparison works because 1.5 and -2 go through the wall's offset of 3 and 7 without
    // rounding. A step may change y alone.
    EXPECT_EQ(robber.Position().x, 1.5f);
    EXPECT_FLOAT_EQ(robber.Position().y, c.y);
    EXPECT_EQ(robber.Position().z, -2.0f);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_FLOAT_EQ(reports[0].x, c.y);
    EXPECT_NEAR(reports[0].y, c.percent, 1e-5f);
  }
}

TEST_F(MovementTest, MoveWidthStepsTowardsTheTargetAndLandsOnIt) {
  robber.SetParent(nullptr);  // world x = local x: no rounding through the parent
  Frames(1);                  // MoveWidth reads the frame time
  ASSERT_FLOAT_EQ(Engine::Time::Delta(), kFrame);
  struct Case {
    float x, target, speed;
    float expected;
  };
  const Case cases[] = {
      {4.95f, 5, 2, 5},  // within one step: exactly on the target
      {0, 5, 2, 0.1f},   // one step of 2 × 0.05
      {1, -5, 2, 0.9f},  // to the left
      {5, 5, 2, 5},      // already there
      {0, 5, -2, 0},     // a negative speed moves nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "x " << c.x << " -> " << c.target << " at " << c.speed);
    robber.SetPosition({c.x, 40, -2});
    move.MoveWidth(c.target, c.speed);
    EXPECT_FLOAT_EQ(robber.Position().x, c.expected);
    EXPECT_EQ(robber.Position().y, 40.0f);
    EXPECT_FLOAT_EQ(robber.Position().z, -2.0f);
  }
}

TEST_F(MovementTest, PushOffSwingsOutAndBackThenReportsOnce) {
  robber.SetLocalPosition({0.5f, 20, 0});
  EXPECT_TRUE(move.PushOffOver());
  EXPECT_FALSE(move.PushOffSequence().IsActive());

  move.StartPushOff(pushOff);
  EXPECT_FALSE(move.PushOffOver());
  EXPECT_TRUE(move.PushOffSequence().IsActive());
  Frames(5);  // 0.25 s: the turning point
  EXPECT_NEAR(robber.LocalPosition().z, -1.0f, 1e-4f);
  EXPECT_EQ(robber.LocalPosition().x, 0.5f);
  EXPECT_EQ(robber.LocalPosition().y, 20.0f);
  Frames(4);  // 0.45 s: on the way back
  EXPECT_FALSE(move.PushOffOver());
  EXPECT_EQ(pushOvers, 0);
  EXPECT_EQ(PushOffTicks(), 0);

  Frames(1);  // 0.5 s = 2 × duration
  EXPECT_NEAR(robber.LocalPosition().z, 0.0f, 1e-5f);
  EXPECT_TRUE(move.PushOffOver());
  EXPECT_EQ(pushOvers, 1);
  EXPECT_EQ(PushOffTicks(), 1);
  EXPECT_EQ(haptics.Calls().size(), 1u);
  EXPECT_FALSE(move.PushOffSequence().IsActive());
  Frames(10);
  EXPECT_EQ(pushOvers, 1);
  EXPECT_EQ(PushOffTicks(), 1);
}

// The two eases differ so that a swap would show: OutQuad on the way out would give -0.64 at the
// first check instead of -0.16, and InQuad on the way back -0.84 at the second instead of -0.36.
TEST_F(MovementTest, PushOffFollowsItsEases) {
  const PushOffAnimation eased{0.25f, {0.0f, -1.0f}, Engine::Ease::InQuad, Engine::Ease::OutQuad};
  move.StartPushOff(eased);
  Frames(2);  // 0.1 s of 0.25 out: InQuad 0.16
  EXPECT_NEAR(robber.LocalPosition().z, -0.16f, 1e-4f);
  Frames(5);  // 0.1 s of 0.25 back: OutQuad 0.64 of the way to 0
  EXPECT_NEAR(robber.LocalPosition().z, -0.36f, 1e-4f);
}

TEST_F(MovementTest, WithoutAnAudioControllerAPushOffStillEnds) {
  // After this the fixture's audio reference must not be used. One frame runs before the test
  // checks that the instance is gone, and only then does the push-off start.
  audio.GetNode().GetScene().Destroy(audio.GetNode());
  Frames(1);
  ASSERT_EQ(Controllers::AudioController::Instance(), nullptr);
  move.StartPushOff(pushOff);
  Frames(10);
  EXPECT_TRUE(move.PushOffOver());
  EXPECT_EQ(pushOvers, 1);
}

TEST_F(MovementTest, PushOffStartedOverARunningOneTakesOverAndTheFlagWaitsForBoth) {
  move.StartPushOff(pushOff);
  Frames(3);  // 0.15 s into the first
  const PushOffAnimation deep{0.25f, {0.0f, -2.0f}, Engine::Ease::Linear, Engine::Ease::Linear};
  move.StartPushOff(deep);
  EXPECT_EQ(move.RunningPushOffCount(), 2);

  Frames(7);  // 0.5 s: the first ends under the second
  EXPECT_EQ(pushOvers, 1);
  EXPECT_EQ(PushOffTicks(), 1);
  EXPECT_FALSE(move.PushOffOver()) << "the second push-off is still running";
  EXPECT_LT(robber.LocalPosition().z, -1.0f) << "the newer push-off is the one that shows";

  Frames(3);  // 0.65 s: the second ends
  EXPECT_EQ(pushOvers, 2);
  EXPECT_EQ(PushOffTicks(), 2);
  EXPECT_TRUE(move.PushOffOver());
  EXPECT_NEAR(robber.LocalPosition().z, 0.0f, 1e-5f);
}

TEST_F(MovementTest, SnapEndsEveryPushOffAtOnceAndMovesAtItsSpeed) {
  move.StartPushOff(pushOff);
  Frames(2);
  move.StartPushOff(pushOff);
  Frames(2);
  robber.SetPosition({0, 10, 0});
  Engine::Tween snap = move.Snap({0, 10, 4}, 8.0f);  // 4 units at 8 per second: 0.5 s
  EXPECT_TRUE(move.PushOffOver());
  EXPECT_FALSE(move.PushOffSequence().IsActive());
  EXPECT_EQ(move.RunningPushOffCount(), 0);
  bool snapped = false;
  snap.OnComplete([&snapped] { snapped = true; });

  Frames(9);
  EXPECT_FALSE(snapped);
  Frames(1);
  EXPECT_TRUE(snapped);
  EXPECT_NEAR(glm::distance(robber.Position(), glm::vec3(0, 10, 4)), 0.0f, 1e-5f);
  Frames(20);  // long past both push-offs' ends
  EXPECT_NEAR(glm::distance(robber.Position(), glm::vec3(0, 10, 4)), 0.0f, 1e-5f);
  EXPECT_EQ(pushOvers, 0);
  EXPECT_EQ(PushOffTicks(), 0);
}

TEST_F(MovementTest, StopPushOffEndsThemWithoutTouchingTheFlag) {
  move.StopPushOff();  // nothing started: harmless
  EXPECT_TRUE(move.PushOffOver());
  move.StartPushOff(pushOff);
  Frames(2);
  const float z = robber.LocalPosition().z;
  move.StopPushOff();
  EXPECT_FALSE(move.PushOffOver()) << "stopping is not finishing";
  Frames(20);
  EXPECT_EQ(robber.LocalPosition().z, z);
  EXPECT_EQ(pushOvers, 0);
  EXPECT_EQ(PushOffTicks(), 0);
  // The next push-off starts where the stopped one froze, and ends normally.
  move.StartPushOff(pushOff);
  Frames(10);
  EXPECT_TRUE(move.PushOffOver());
  EXPECT_EQ(pushOvers, 1);
}

TEST_F(MovementTest, KillingTheSequenceByHandleLeavesTheFlagDown) {
  // As the lose state does it: the handle is killed, the robber stays "pushing off" until the
  // next StartPushOff.
  move.StartPushOff(pushOff);
  Frames(2);
  // The handle is a copy, yet killing it ends the controller's sequence. A kill is not a
  // completion, so no event follows, but the running count must still drop to zero.
  Engine::Sequence sequence = move.PushOffSequence();
  sequence.Kill();
  Frames(20);
  EXPECT_FALSE(move.PushOffOver());
  EXPECT_EQ(pushOvers, 0);
  EXPECT_EQ(move.RunningPushOffCount(), 0);
}

// Reset sets the world position and the local rotation, and keeps the bounds that later MoveDown
// calls measure against. The corners differ on every axis so that mixing up min and max would
// show.
TEST_F(MovementTest, ResetPutsTheNodeOnTheRoofPointWithIdentityLocalRotation) {
  robber.SetLocalEulerAngles({10, 20, 30});
  robber.SetPosition({-4, 2, 9});
  Others::Vector3Bounds bounds;
  bounds.min = {1, -3, 0.5f};
  bounds.max = {2.5f, 61, -1.25f};
  move.Reset(bounds);
  EXPECT_EQ(robber.Position(), bounds.max);
  EXPECT_EQ(robber.LocalRotation(), glm::quat(1, 0, 0, 0));
  EXPECT_EQ(move.BuildingHeightBounds().min, bounds.min);
  EXPECT_EQ(move.BuildingHeightBounds().max, bounds.max);
  // The building is 61 - (-3) = 64 high, so a single step of 64 from the roof reaches the bottom
  // exactly and reports 1.
  move.MoveDown(64);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_FLOAT_EQ(reports[0].y, 1.0f);

  // A running push-off and the flag are left alone.
  move.StartPushOff(pushOff);
  move.Reset(bounds);
  EXPECT_FALSE(move.PushOffOver());
  EXPECT_TRUE(move.PushOffSequence().IsActive());
}

TEST_F(MovementTest, DestroyingTheRobberMidPushOffEndsItQuietly) {
  move.StartPushOff(pushOff);
  Frames(2);
  scene.Destroy(robber);
  Frames(20);
  EXPECT_EQ(pushOvers, 0);
  EXPECT_EQ(PushOffTicks(), 0);
  EXPECT_EQ(Engine::Tweens::Of(scene).ActiveCount(), 0);
}

#if !defined(__SANITIZE_ADDRESS__)
namespace {
// What the move state does every frame while the finger is held.
struct Descender : Engine::Component {
  CharacterMoveController* move = nullptr;
  const PushOffAnimation* pushOff = nullptr;
  void Update() override {
    move->MoveDown(0.1f);
    move->MoveWidth(2.0f, 1.5f);
    if (move->PushOffOver()) move->StartPushOff(*pushOff);
  }
};
}  // namespace

TEST_F(MovementTest, SteadyDescentWithChainedPushOffsAllocatesNothing) {
  // Listeners that keep nothing: the recording ones grow their lists.
  Engine::Services::NullHaptics silent;
  audio.SetHaptics(&silent);
  // The fixture's listener appends to reports, and a growing vector would allocate inside the
  // measured frames. The counting listener that replaces it stores one number.
  move.OnMoveDown.Clear();
  int moves = 0;
  move.OnMoveDown.Subscribe([&moves](float, float) { ++moves; });
  // Ninety frames of 0.1 lower the robber by 9 from a height of 100, so the run stays in the
  // middle of the building.
  move.Reset(Range(0, 100));
  auto& descender = robber.AddComponent<Descender>();
  descender.move = &move;
  descender.pushOff = &pushOff;
  Frames(30);  // a few push-offs: pools and lists have grown to their steady size
  std::size_t allocations = 0;
  {
    ::Test::AllocationCounter counter;
    Frames(60);
    // The count is read while the counter is alive, so whatever the expectations after the block
    // allocate is not included.
    allocations = counter.Count();
  }
  EXPECT_EQ(allocations, 0u);
  EXPECT_EQ(moves, 90);
  // A push-off takes ten frames. Even if each hand-over cost one more, 90 / 11 still leaves room
  // for eight.
  EXPECT_GE(pushOvers, 8);
}
#endif

// --- authored data -----------------------------------------------------------------------

namespace {

struct MovementAssetsTest : testing::Test {
  // The process id and the test's name keep tests that run at the same time out of each other's
  // directories. The root comes before the database because members are initialised in order and
  // the database takes it.
  std::filesystem::path root = std::filesystem::temp_directory_path() /
                               ("rappel-movement-" + std::to_string(::getpid()) + "-" +
                                testing::UnitTest::GetInstance()->current_test_info()->name());
  Engine::Assets::ComponentRegistry registry;
  Engine::Assets::AssetDatabase database{root, &registry};

  MovementAssetsTest() {
    // Leftovers of an earlier run with the same name are removed first. The settings directory has
    // to be created here, since opening a file for writing does not create its parent.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "settings");
    Game::RegisterCharacterComponents(registry);
    Game::RegisterCharacterAssetLoaders(database);
  }
  ~MovementAssetsTest() override { std::filesystem::remove_all(root); }

  void Write(const std::string& path, const std::string& text) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete when a load follows.
    std::ofstream(root / (path + ".json")) << text;
  }
};

}  // namespace

// The bounds are not sorted: a min of 0.1 above a max of -1.5 loads as written. An omitted ease
// becomes OutQuad in either direction.
TEST_F(MovementAssetsTest, PushOffLoadsFromItsOwnFile) {
  Write(
      "settings/push-off",
      R"({ "duration": 0.3, "bounds": { "min": 0.1, "max": -1.5 }, "fromEase": "OutSine", "returnEase": "InBack" })");
  auto animation = database.Load<PushOffAnimation>("settings/push-off");
  ASSERT_TRUE(animation);
  EXPECT_FLOAT_EQ(animation->duration, 0.3f);
  EXPECT_FLOAT_EQ(animation->bounds.min, 0.1f);
  EXPECT_FLOAT_EQ(animation->bounds.max, -1.5f);
  EXPECT_EQ(animation->fromEase, Engine::Ease::OutSine);
  EXPECT_EQ(animation->returnEase, Engine::Ease::InBack);

  Write("settings/plain", R"({ "duration": 0.2, "bounds": { "min": 0, "max": -1 } })");
  auto plain = database.Load<PushOffAnimation>("settings/plain");
  EXPECT_EQ(plain->fromEase, Engine::Ease::OutQuad);
  EXPECT_EQ(plain->returnEase, Engine::Ease::OutQuad);
}

// A refusal must name the file and the place in it. Unknown keys are refused as well: a misspelt
// "returnEaze" that was merely skipped would leave the default ease in force without a word.
TEST_F(MovementAssetsTest, BadPushOffsAreRefusedWithFileAndPath) {
  struct Case {
    const char* name;
    const char* json;
    const char* expected;  // in the message
  };
  const Case cases[] = {
      {"zero", R"({ "duration": 0, "bounds": { "min": 0, "max": -1 } })", "/duration"},
      {"negative", R"({ "duration": -0.2, "bounds": { "min": 0, "max": -1 } })", "/duration"},
      {"no-duration", R"({ "bounds": { "min": 0, "max": -1 } })", "duration"},
      {"no-bounds", R"({ "duration": 0.2 })", "bounds"},
      {"bad-bound", R"({ "duration": 0.2, "bounds": { "min": "far", "max": -1 } })", "/bounds/min"},
      {"bad-ease", R"({ "duration": 0.2, "bounds": { "min": 0, "max": -1 }, "fromEase": "Wobbly" })",
       "fromEase"},
      {"typo", R"({ "duration": 0.2, "bounds": { "min": 0, "max": -1 }, "returnEaze": "InQuad" })",
       "returnEaze"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = std::string("settings/") + c.name;
    Write(path, c.json);
    try {
      database.Load<PushOffAnimation>(path);
      // Reached only if the load did not throw. The failure is recorded and the loop goes on, so
      // one run reports every case that was wrongly accepted.
      ADD_FAILURE() << "loaded";
    } catch (const Engine::Assets::AssetError& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find(path + ".json"), std::string::npos) << message;
      EXPECT_NE(message.find(c.expected), std::string::npos) << message;
    }
  }
}

// The component has no authored fields, so its type name is enough, and a stray "speed" is refused
// when the prefab loads, before anything is instantiated.
TEST_F(MovementAssetsTest, MoveControllerIsAuthoredByNameWithoutFields) {
  Write("robber", R"({ "name": "Robber", "components": [ { "type": "CharacterMoveController" } ] })");
  Engine::Scene scene;
  Engine::Node& robber = database.Load<Engine::Assets::Prefab>("robber")->Instantiate(scene, registry);
  auto* move = robber.Get<CharacterMoveController>();
  ASSERT_TRUE(move);
  EXPECT_TRUE(move->PushOffOver());
  robber.SetPosition({0, 5, 0});
  move->MoveDown(1);  // moves its own node even before Initialize
  EXPECT_EQ(robber.Position().y, 4.0f);

  Write("typo",
        R"({ "name": "Robber", "components": [ { "type": "CharacterMoveController", "speed": 2 } ] })");
  EXPECT_THROW(database.Load<Engine::Assets::Prefab>("typo"), Engine::Assets::AssetError);
}
