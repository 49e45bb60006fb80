#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"

using namespace Engine;

namespace {

struct CameraTest : testing::Test {
  Scene scene;
  Node& node = scene.CreateNode("Camera");
  Camera& camera = node.AddComponent<Camera>();
};

void ExpectVec3Near(const glm::vec3& a, const glm::vec3& b, float tolerance = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

}  // namespace

TEST_F(CameraTest, HeadlessDefaultIsPortrait) {
  EXPECT_EQ(camera.PixelSize(), glm::ivec2(540, 960));
  EXPECT_FLOAT_EQ(camera.Aspect(), 540.0f / 960.0f);
}

TEST_F(CameraTest, ScreenOriginIsBottomLeftAndZIsDepthInFront) {
  node.SetPosition({0.0f, 0.0f, -10.0f});
  // Straight ahead: the centre of the screen, z = distance along forward.
  ExpectVec3Near(camera.WorldToScreenPoint({0.0f, 0.0f, 5.0f}), {270.0f, 480.0f, 15.0f});
  // Right and up in the world are right and up on screen (left-handed, no mirror).
  const glm::vec3 upRight = camera.WorldToScreenPoint({1.0f, 1.0f, 0.0f});
  EXPECT_GT(upRight.x, 270.0f);
  EXPECT_GT(upRight.y, 480.0f);
  // The top edge of the view at depth d is at d * tan(fov / 2).
  const float top = 10.0f * std::tan(glm::radians(30.0f));
  EXPECT_NEAR(camera.WorldToScreenPoint({0.0f, top, 0.0f}).y, 960.0f, 0.05f);
  EXPECT_NEAR(camera.WorldToScreenPoint({0.0f, -top, 0.0f}).y, 0.0f, 0.05f);
  EXPECT_NEAR(camera.WorldToScreenPoint({-top * camera.Aspect(), 0.0f, 0.0f}).x, 0.0f, 0.05f);
  // Behind the camera: negative depth, x and y mirrored through the centre.
  const glm::vec3 behind = camera.WorldToScreenPoint({1.0f, 1.0f, -20.0f});
  EXPECT_NEAR(behind.z, -10.0f, 1e-4f);
  EXPECT_LT(behind.x, 270.0f);
  EXPECT_LT(behind.y, 480.0f);
}

TEST_F(CameraTest, RotatedCameraUsesItsOwnAxes) {
  // +90 yaw turns forward (+Z) into +X.
  node.SetEulerAngles({0.0f, 90.0f, 0.0f});
  const glm::vec3 p = camera.WorldToScreenPoint({7.0f, 0.0f, 0.0f});
  ExpectVec3Near(p, {270.0f, 480.0f, 7.0f});
  // World -Z is now the camera's right.
  EXPECT_GT(camera.WorldToScreenPoint({7.0f, 0.0f, -1.0f}).x, 270.0f);
}

TEST_F(CameraTest, ScreenToWorldRoundTripsAndZeroDepthIsTheCamera) {
  node.SetPosition({1.0f, 2.0f, -3.0f});
  node.SetEulerAngles({20.0f, -35.0f, 10.0f});
  camera.SetPixelSize({720, 1280});
  const glm::vec3 worlds[] = {{0, 0, 5}, {3, -2, 8}, {-4, 6, 20}, {1.5f, 2.5f, 0.5f}};
  for (const glm::vec3& world : worlds) {
    const glm::vec3 screen = camera.WorldToScreenPoint(world);
    if (screen.z <= 0.0f) continue;
    ExpectVec3Near(camera.ScreenToWorldPoint(screen), world, 2e-3f);
  }
  ExpectVec3Near(camera.ScreenToWorldPoint({100.0f, 300.0f, 0.0f}), node.Position());
}

TEST_F(CameraTest, ScreenPointToRayPassesThroughTheProjectedPoint) {
  node.SetPosition({0.0f, 5.0f, -10.0f});
  node.SetEulerAngles({15.0f, 10.0f, 0.0f});
  const glm::vec3 target(2.0f, 3.0f, 4.0f);
  const glm::vec3 screen = camera.WorldToScreenPoint(target);
  const Ray ray = camera.ScreenPointToRay({screen.x, screen.y});
  EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
  // The ray starts on the near plane, in front of the camera.
  EXPECT_NEAR(glm::dot(ray.origin - node.Position(), node.Forward()), camera.nearClip, 1e-4f);
  const float along = glm::dot(target - ray.origin, ray.direction);
  ExpectVec3Near(ray.GetPoint(along), target, 2e-3f);
}

TEST_F(CameraTest, MainPrefersTheTaggedCameraAndSkipsDisabledOnes) {
  EXPECT_EQ(Camera::Main(), &camera);
  Node& other = scene.CreateNode("Other");
  Camera& tagged = other.AddComponent<Camera>();
  EXPECT_EQ(Camera::Main(), &camera) << "first enabled wins while none is tagged";
  other.SetTag("MainCamera");
  EXPECT_EQ(Camera::Main(), &tagged);
  tagged.SetEnabled(false);
  EXPECT_EQ(Camera::Main(), &camera);
  node.SetActive(false);
  EXPECT_EQ(Camera::Main(), nullptr);
}
