#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/AssetError.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/loop/FrameLoop.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderAssets.h"
#include "game/presentation/PresentationRegistration.h"
#include "game/presentation/camera/CameraController.h"
#include "game/presentation/camera/CameraFollow.h"
#include "game/presentation/camera/CameraPerspectiveFitter.h"
#include "tests/support/AllocationCounter.h"

using Packages::Cam::Scripts::CameraController;
using Packages::Cam::Scripts::CameraFollow;
using Packages::Cam::Scripts::Fit::CameraPerspectiveFitter;

namespace {

// wide: ratio 1.5, stop 2, at (0, 10, -20); tall: ratio 2, stop 4, at (2, 20, -30).
constexpr const char* kProfiles = R"({
  "wide": { "ratio": 1.5, "stopY": 2, "position": [0, 10, -20] },
  "tall": { "ratio": 2.0, "stopY": 4, "position": [2, 20, -30] } })";

// The member order matters: the database keeps the registry's address, the loop refers to the
// scene, and the robber is a node of that scene, so each is declared after what it needs.
struct CameraRigTest : testing::Test {
  Engine::Assets::ComponentRegistry registry;
  Engine::Assets::AssetDatabase database{RAPPEL_SOURCE_DIR "/assets", &registry};
  Engine::Scene scene;
  Engine::FrameLoop loop{scene};
  Engine::Node& robber = scene.CreateNode("Robber");

  // Components and loaders have to be registered before a test loads a prefab or a fitter. The
  // profiles are put in as parsed JSON, so the fit tests need no file on disk for them.
  CameraRigTest() {
    Engine::RegisterRenderAssets(database, registry);
    Game::RegisterPresentationComponents(registry);
    Game::RegisterPresentationAssetLoaders(database);
    database.SetJson("test/profiles", nlohmann::json::parse(kProfiles));
  }

  // The camera node as a scene would author it, on a screen of `pixels`.
  CameraController& Rig(glm::ivec2 pixels, const std::string& follow = R"("offset": [0, 1, 0])",
                        const std::string& profiles = "test/profiles") {
    // The follow text is spliced raw into the CameraFollow object, so it has to be a
    // comma-separated run of key and value pairs without outer braces.
    database.SetJson("test/rig", nlohmann::json::parse(R"({ "name": "Camera", "components": [
        { "type": "Camera" },
        { "type": "CameraController", "fitter": ")" + profiles +
                                                       R"(" },
        { "type": "CameraFollow", )" + follow + R"( } ] })"));
    // The screen is known before the rig wakes (the renderer sizes cameras as they enable):
    // built under an inactive parent, sized, then woken.
    Engine::Node& camera = scene.CreateNode("Screen");
    camera.SetActive(false);
    auto rig = database.Load<Engine::Assets::Prefab>("test/rig");
    Engine::Node& node = rig->Instantiate(scene, registry, &camera);
    // The fit works on height over width: 1000 by 1500 gives 1.5, which is exactly the wide
    // profile.
    node.Get<Engine::Camera>()->SetPixelSize(pixels);
    camera.SetActive(true);  // creation fits the camera
    node.Get<CameraFollow>()->SetTarget(&robber);
    return *node.Get<CameraController>();
  }

  static float Y(const CameraController& camera) { return camera.GetNode().Position().y; }
  // Changes the height alone, so the fitted x and z survive for tests that compare them later.
  static void SetY(CameraController& camera, float y) {
    glm::vec3 p = camera.GetNode().Position();
    camera.GetNode().SetPosition({p.x, y, p.z});
  }
  // One frame of `delta` seconds, with the late tick the game state gives the camera.
  void Frame(CameraController& camera, float delta) {
    // The step comes first because LateTick works with the length of the frame just stepped: at
    // acceleration 2 the first half-second frame must already yield speed 1.
    loop.Step(delta);
    camera.LateTick();
  }
};

// One screen size with its expected blend. The share is (ratio - 1.5) / 0.5, held between 0 and 1,
// so ratios 1.0 and 3.0 give the plain wide and tall profiles.
struct FitCase {
  const char* name;
  glm::ivec2 pixels;
  float t;  // share of the way from the wide to the tall profile
};

TEST_F(CameraRigTest, FitBlendsPositionAndStopHeightByAspect) {
  const FitCase cases[] = {
      {"1080x1920 (r 1.777)", {1080, 1920}, (1920.0f / 1080.0f - 1.5f) / 0.5f},
      {"below the wide ratio", {1000, 1000}, 0.0f},
      {"at the wide ratio", {1000, 1500}, 0.0f},
      {"at the tall ratio", {1000, 2000}, 1.0f},
      {"above the tall ratio", {1000, 3000}, 1.0f},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(c.name);
    CameraController& camera = Rig(c.pixels);
    const glm::vec3 p = camera.GetNode().Position();
    // For 1080 by 1920 the share is about 0.5556, which puts the camera near (1.111, 15.556,
    // -25.556) with a stop height near 3.111.
    EXPECT_NEAR(p.x, 2.0f * c.t, 1e-4f);
    EXPECT_NEAR(p.y, 10.0f + 10.0f * c.t, 1e-4f);
    EXPECT_NEAR(p.z, -20.0f - 10.0f * c.t, 1e-4f);
    EXPECT_NEAR(camera.Follow()->stopY, 2.0f + 2.0f * c.t, 1e-4f);
  }
  // Confirms that the first case really lies between the profiles: 1.7778 - 1.5 is 0.2778, and
  // half a unit of ratio separates wide from tall.
  EXPECT_NEAR((1920.0f / 1080.0f - 1.5f) / 0.5f, 0.5556f, 1e-4f);
}

// With both ratios at 1.8 the span to divide by is zero, so no share can be worked out and the
// wide profile has to win.
TEST_F(CameraRigTest, EqualRatiosUseTheWideProfileAndRefittingGivesTheSameResult) {
  database.SetJson("test/equal", nlohmann::json::parse(R"({
    "wide": { "ratio": 1.8, "stopY": 2, "position": [0, 10, -20] },
    "tall": { "ratio": 1.8, "stopY": 4, "position": [2, 20, -30] } })"));
  CameraController& camera = Rig({1080, 1920}, R"("offset": [0, 1, 0], "stopY": -50)", "test/equal");
  EXPECT_EQ(camera.GetNode().Position(), glm::vec3(0, 10, -20));
  EXPECT_FLOAT_EQ(camera.Follow()->stopY, 2.0f);  // the authored -50 is overwritten

  // Moving the camera away first makes the second fit visible: Initialize must place it from the
  // profile, not from where it stands.
  SetY(camera, 3.0f);
  camera.Initialize();
  EXPECT_EQ(camera.GetNode().Position(), glm::vec3(0, 10, -20));
  EXPECT_FLOAT_EQ(camera.Follow()->stopY, 2.0f);
}

// The game's scene is built before the renderer knows the window, so the first fit is for
// the default screen; the window's real size, a resize or a turned phone must refit it by the
// next frame, or a tall phone shows the building cut at both sides. The height the camera has
// reached stays.
TEST_F(CameraRigTest, AScreenThatChangesSizeRefitsTheCameraByTheNextFrame) {
  CameraController& camera = Rig({1000, 1500});  // the wide profile
  Engine::Camera& lens = *camera.Get<Engine::Camera>();
  SetY(camera, 7.0f);
  const FitCase cases[] = {
      {"taller", {1000, 2000}, 1.0f},
      {"between", {1000, 1750}, 0.5f},
      {"turned to landscape", {1750, 1000}, 0.0f},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(c.name);
    lens.SetPixelSize(c.pixels);
    loop.Step(1.0f / 60.0f);
    const glm::vec3 p = camera.GetNode().Position();
    EXPECT_NEAR(p.x, 2.0f * c.t, 1e-4f);
    EXPECT_FLOAT_EQ(p.y, 7.0f);
    EXPECT_NEAR(p.z, -20.0f - 10.0f * c.t, 1e-4f);
    EXPECT_NEAR(camera.Follow()->stopY, 2.0f + 2.0f * c.t, 1e-4f);
  }
  // Moved by the game between frames: an unchanged screen leaves it where it is.
  camera.GetNode().SetPosition({5.0f, 7.0f, -9.0f});
  loop.Step(1.0f / 60.0f);
  EXPECT_EQ(camera.GetNode().Position(), glm::vec3(5.0f, 7.0f, -9.0f));
}

TEST_F(CameraRigTest, FollowSpeedBuildsUpByAccelerationToItsCap) {
  // The huge maxDistance keeps the distance limit out of play; the camera starts 50 above the
  // robber, and a small limit would pull it down faster than its speed allows.
  CameraController& camera =
      Rig({1080, 1920}, R"("acceleration": 2, "maxSpeed": 3, "offset": [0, 1, 0], "maxDistance": 1000)");
  // The half-second frames must count in full; a lower cap on the frame time would shrink the
  // expected speeds and moves.
  Engine::Time::maximumDelta = 1.0f;
  robber.SetPosition({0, 50, 0});
  SetY(camera, 100.0f);  // far above its resting height of 51
  // Each move is the frame's new speed times 0.5 s. Speed gains 2 * 0.5 = 1 a frame up to 3, so
  // the moves grow from 0.5 to 1.5 and stay there.
  const float moves[] = {0.5f, 1.0f, 1.5f, 1.5f, 1.5f};
  const float speeds[] = {1.0f, 2.0f, 3.0f, 3.0f, 3.0f};
  float y = 100.0f;
  for (int i = 0; i < 5; ++i) {
    Frame(camera, 0.5f);
    y -= moves[i];
    EXPECT_NEAR(Y(camera), y, 1e-4f) << "frame " << i;
    EXPECT_FLOAT_EQ(camera.Follow()->Speed(), speeds[i]);
  }
  // It never passes its resting height.
  for (int i = 0; i < 40; ++i) Frame(camera, 0.5f);
  // Five frames brought the camera to 94. The remaining 43 units take 29 frames at 1.5 each, so
  // the last of the 40 frames test that it stands still.
  EXPECT_FLOAT_EQ(Y(camera), 51.0f);
}

TEST_F(CameraRigTest, CameraAtRestCloseToTheTargetWaitsAndStartsAgainFromStandstill) {
  CameraController& camera =
      Rig({1080, 1920}, R"("acceleration": 2, "maxSpeed": 3, "offset": [0, 1, 0], "startFollowDistance": 2)");
  Engine::Time::maximumDelta = 1.0f;
  robber.SetPosition({0, 50, 0});
  SetY(camera, 60.0f);
  for (int i = 0; i < 4; ++i) Frame(camera, 0.5f);  // moving, at full speed
  EXPECT_GT(camera.Follow()->Speed(), 0.0f);
  // Reset jumps to the robber's height plus the offset, 50 + 1.
  camera.Reset();
  EXPECT_FLOAT_EQ(Y(camera), 51.0f);
  EXPECT_FLOAT_EQ(camera.Follow()->Speed(), 3.0f);  // Reset keeps the speed

  // The camera is now 1 above the robber, within the start distance of 2, so it waits and the kept
  // speed of 3 is dropped.
  Frame(camera, 0.5f);  // at rest: speed back to 0, no move
  EXPECT_FLOAT_EQ(Y(camera), 51.0f);
  EXPECT_FLOAT_EQ(camera.Follow()->Speed(), 0.0f);

  // The resting height falls to 46, 5 below the camera and beyond the start distance. Starting
  // from zero gives speed 1 and a move of 0.5; a leftover speed of 3 would have moved it 1.5.
  robber.SetPosition({0, 45, 0});
  Frame(camera, 0.5f);
  EXPECT_FLOAT_EQ(camera.Follow()->Speed(), 1.0f);
  EXPECT_FLOAT_EQ(Y(camera), 50.5f);
  const glm::vec3 p = camera.GetNode().Position();
  EXPECT_FLOAT_EQ(p.x, 2.0f * (1920.0f / 1080.0f - 1.5f) / 0.5f);  // x and z stay as fitted
}

TEST_F(CameraRigTest, StopHeightHoldsUnlessTheTargetFallsMoreThanMaxDistanceBelow) {
  CameraController& camera = Rig({1000, 1500}, R"("acceleration": 100, "maxSpeed": 100,
      "offset": [0, 1, 0], "maxDistance": 6)");  // stop height 2
  Engine::Time::maximumDelta = 1.0f;
  SetY(camera, 4.0f);
  robber.SetPosition({0, -1, 0});  // resting height 0: below the stop height
  // Acceleration 100 over half a second gives speed 50 and a reach of 25 units, so the limits and
  // not the speed decide where the camera ends.
  Frame(camera, 0.5f);
  EXPECT_FLOAT_EQ(Y(camera), 2.0f);
  robber.SetPosition({0, -3, 0});  // 5 below the camera: within maxDistance
  Frame(camera, 0.5f);
  EXPECT_FLOAT_EQ(Y(camera), 2.0f);
  robber.SetPosition({0, -10, 0});  // maxDistance wins over the stop height
  // The camera at 2 is 12 above the robber, twice the limit of 6, so it is brought down to -10 + 6
  // = -4.
  Frame(camera, 0.5f);
  EXPECT_FLOAT_EQ(Y(camera), -4.0f);
}

TEST_F(CameraRigTest, MoveDownGlidesToTheStopHeightInOneSecondAndResetStopsIt) {
  CameraController& camera = Rig({1000, 1500}, R"("offset": [0, 1, 0])");  // stop height 2, at (0, 10, -20)
  camera.MoveDown();
  // Stepping the loop without LateTick keeps the follow out, so any movement comes from the glide.
  for (int i = 0; i < 5; ++i) loop.Step(0.1f);
  EXPECT_GT(Y(camera), 2.0f);
  EXPECT_LT(Y(camera), 10.0f);
  // This makes 1.1 s in total, one step more than the glide needs, so rounding in the summed steps
  // cannot leave it unfinished.
  for (int i = 0; i < 6; ++i) loop.Step(0.1f);
  EXPECT_EQ(camera.GetNode().Position(), glm::vec3(0, 2, -20));

  // A menu reset in the middle of a glide keeps the camera at the robber.
  SetY(camera, 10.0f);
  robber.SetPosition({0, 30, 0});
  camera.MoveDown();
  for (int i = 0; i < 3; ++i) loop.Step(0.1f);
  // Reset at 0.3 s puts the camera at 30 + 1 = 31. A glide still running would carry it to the
  // stop height of 2 in the second that follows.
  camera.Reset();
  for (int i = 0; i < 10; ++i) loop.Step(0.1f);
  EXPECT_FLOAT_EQ(Y(camera), 31.0f);
}

TEST_F(CameraRigTest, WithoutTargetFollowAndResetLeaveTheCameraAlone) {
  CameraController& camera = Rig({1000, 1500});
  camera.Follow()->SetTarget(nullptr);
  // Height 7 is neither the fitted 10 nor the stop height 2, so a move to either would show.
  SetY(camera, 7.0f);
  Frame(camera, 0.1f);
  camera.Reset();
  EXPECT_FLOAT_EQ(Y(camera), 7.0f);
}

// A broken profile has to fail when it is loaded, with an error that leads to the file and the
// field. A missing profile is named by its quoted key, a wrong value by its path inside the JSON.
TEST_F(CameraRigTest, BadProfilesAreRefusedAtLoadNamingFileAndField) {
  struct Case {
    const char* json;
    const char* expected;
  };
  const Case cases[] = {
      {R"({ "wide": { "ratio": 0, "stopY": 2, "position": [0, 0, 0] },
            "tall": { "ratio": 2, "stopY": 2, "position": [0, 0, 0] } })",
       "/wide/ratio"},
      {R"({ "wide": { "ratio": 1.5, "stopY": 2, "position": [0, 0, 0] } })", "\"tall\""},
      {R"({ "wide": { "ratio": 1.5, "stopY": 2, "position": [0, 0] },
            "tall": { "ratio": 2, "stopY": 2, "position": [0, 0, 0] } })",
       "/wide/position"},
  };
  int index = 0;
  for (const Case& c : cases) {
    // A path of its own for each case lets the message be matched against the very file that
    // failed.
    const std::string path = "test/bad" + std::to_string(index++);
    database.SetJson(path, nlohmann::json::parse(c.json));
    try {
      database.Load<CameraPerspectiveFitter>(path);
      ADD_FAILURE() << c.expected << ": loaded";
    } catch (const Engine::Assets::AssetError& error) {
      EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
      EXPECT_NE(std::string(error.what()).find(c.expected), std::string::npos) << error.what();
    }
  }
  // A rig without its fitter is refused too.
  database.SetJson(
      "test/nofitter",
      nlohmann::json::parse(R"({ "name": "Camera", "components": [{ "type": "CameraController" }] })"));
  EXPECT_THROW(database.Load<Engine::Assets::Prefab>("test/nofitter"), Engine::Assets::AssetError);
}

TEST_F(CameraRigTest, ShippedProfilesLoad) {
  auto fitter = database.Load<CameraPerspectiveFitter>("settings/camera");
  // The strict order keeps the blend's divisor above zero for the shipped settings.
  EXPECT_LT(fitter->wide.ratio, fitter->tall.ratio);
}

#if !defined(__SANITIZE_ADDRESS__)
TEST_F(CameraRigTest, FollowAllocatesNothing) {
  CameraController& camera = Rig({1080, 1920}, R"("acceleration": 2, "maxSpeed": 3, "offset": [0, 1, 0])");
  robber.SetPosition({0, 50, 0});
  SetY(camera, 100.0f);
  // One full frame runs before counting starts, so work done on the first tick is not counted.
  // After that LateTick is called directly, which keeps the loop's own allocations out of the
  // figure.
  Frame(camera, 0.1f);
  ::Test::AllocationCounter counter;
  for (int i = 0; i < 20; ++i) camera.LateTick();
  EXPECT_EQ(counter.Count(), 0u);
}
#endif

}  // namespace
