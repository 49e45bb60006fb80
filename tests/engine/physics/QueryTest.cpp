/*
 * Checks sphere casts, ray casts, overlaps and closest points against scenes small enough to work
 * out by hand. The query tests place colliders, run one step, and only then ask the physics world;
 * a layer changed later is also followed by a step before the next query. The closest point test
 * asks the colliders directly and runs no step.
 */
#include <gtest/gtest.h>

#include "PhysicsTestSupport.h"

using namespace Engine;

namespace {

struct QueryTest : testing::Test {
  PhysicsTest::World w;
};

}  // namespace

TEST_F(QueryTest, SphereCastFindsThePlayerLayerAndIgnoresTheOthers) {
  Node& wall = w.Box("Wall", {0, 0, 3}, {4, 4, 0.2f});  // in the way, on Default
  (void)wall;
  Node& robber = w.Capsule("Robber", {0, 0, 6}, 0.3f, 1.8f);
  robber.SetLayer(Layers::kPlayer);
  w.Body(robber, true);
  w.Step();

  RaycastHit hit;
  // The mask holds the player bit alone, so the nearer wall is passed over.
  ASSERT_TRUE(w.physics.SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, 20.0f, hit, Layers::Bit(Layers::kPlayer)));
  EXPECT_EQ(hit.collider, robber.Get<Collider>());
  EXPECT_EQ(hit.rigidbody, robber.Get<Rigidbody>());
  // The capsule's near surface is at z = 5.7 and the cast sphere touches it with its centre 0.5
  // short of that, so the distance is 5.2, not 5.7.
  EXPECT_NEAR(hit.distance, 6.0f - 0.3f - 0.5f, 0.02f) << "travel of the centre";
  EXPECT_NEAR(hit.normal.z, -1.0f, 0.02f);

  ASSERT_TRUE(w.physics.SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, 20.0f, hit));
  EXPECT_EQ(hit.collider, wall.Get<Collider>()) << "the default mask sees the wall first";
  // The wall's face is at z = 2.9, so contact needs 2.4 of travel and 2.0 falls short.
  EXPECT_FALSE(w.physics.SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, 2.0f, hit)) << "beyond reach";
}

TEST_F(QueryTest, SphereCastIgnoresWhatItStartsInside) {
  // Spans -1 to 1 on each axis, so the cast sphere of radius 0.25 begins wholly inside it.
  Node& around = w.Box("Around", {0, 0, 0}, {2, 2, 2});
  Node& ahead = w.Box("Ahead", {0, 0, 5}, {1, 1, 1});
  w.Step();
  RaycastHit hit;
  ASSERT_TRUE(w.physics.SphereCast({0, 0, 0}, 0.25f, {0, 0, 1}, 10.0f, hit));
  EXPECT_EQ(hit.collider, ahead.Get<Collider>());
  EXPECT_NE(hit.collider, around.Get<Collider>());
}

TEST_F(QueryTest, RaycastHitsNearestAndSkipsTriggersUnlessAsked) {
  Node& volume = w.Box("Volume", {0, 0, 2}, {1, 1, 1}, true);
  Node& wall = w.Box("Wall", {0, 0, 5}, {1, 1, 1});
  w.Step();
  RaycastHit hit;
  // The direction has length 2 on purpose: a distance of 4.5 to the wall's face shows that
  // distances are in world units, not multiples of the direction.
  ASSERT_TRUE(w.physics.Raycast({0, 0, 0}, {0, 0, 2}, 10.0f, hit));
  EXPECT_EQ(hit.collider, wall.Get<Collider>());
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
  EXPECT_NEAR(hit.point.z, 4.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
  // The mask is spelled out only to reach the trigger argument behind it.
  ASSERT_TRUE(w.physics.Raycast({0, 0, 0}, {0, 0, 1}, 10.0f, hit, PhysicsWorld::kDefaultQueryMask, true));
  EXPECT_EQ(hit.collider, volume.Get<Collider>());
  EXPECT_FALSE(w.physics.Raycast({0, 0, 0}, {0, 0, 1}, 4.0f, hit));
  EXPECT_FALSE(w.physics.Raycast({0, 0, 0}, {0, 0, 0}, 10.0f, hit)) << "no direction, no hit";
  wall.SetLayer(2);  // "Ignore Raycast"
  w.Step();
  EXPECT_FALSE(w.physics.Raycast({0, 0, 0}, {0, 0, 1}, 10.0f, hit));
}

TEST_F(QueryTest, RaycastResolvesTheChildColliderOfACompoundBody) {
  // The parent has a body but no collider, so the hit must name the child's collider and the
  // parent's body.
  Node& robber = w.scene.CreateNode("Robber");
  robber.SetPosition({0, 0, 5});
  w.Body(robber, true);
  w.Box("Torso", {0, 0, 5}, {0.5f, 0.5f, 0.5f}, false, &robber);
  Node& arm = w.Box("Arm", {2, 0, 5}, {0.5f, 0.5f, 0.5f}, false, &robber);
  w.Step();
  RaycastHit hit;
  ASSERT_TRUE(w.physics.Raycast({2, 0, 0}, {0, 0, 1}, 10.0f, hit));
  EXPECT_EQ(hit.collider, arm.Get<Collider>());
  EXPECT_EQ(hit.rigidbody, robber.Get<Rigidbody>());
}

TEST_F(QueryTest, OverlapSphereListsEachColliderOnce) {
  Node& a = w.Box("A", {0, 0, 0}, {1, 1, 1});
  Node& b = w.Sphere("B", {1, 0, 0}, 0.5f);
  w.Box("Far", {10, 0, 0}, {1, 1, 1});
  w.Step();
  std::vector<Collider*> found;
  // The query covers x from 0.2 to 0.8, while A ends and B begins at 0.5, so it reaches into both.
  EXPECT_EQ(w.physics.OverlapSphere({0.5f, 0, 0}, 0.3f, found), 2);
  ASSERT_EQ(found.size(), 2u);
  // The order of the results is not part of the contract, so both are accepted.
  EXPECT_TRUE((found[0] == a.Get<Collider>() && found[1] == b.Get<Collider>()) ||
              (found[1] == a.Get<Collider>() && found[0] == b.Get<Collider>()));
}

TEST(ColliderGeometryTest, ClosestPointFollowsScaleAndRotation) {
  PhysicsTest::World w;
  Node& box = w.Box("Box", {1, 0, 0}, {1, 1, 1});
  box.SetLocalScale({2, 2, 2});
  box.SetEulerAngles({0, 45, 0});
  const glm::vec3 p = box.Get<Collider>()->ClosestPoint({10, 0, 0});
  // Scaling gives a half size of 1, and the 45 degree turn puts a vertical edge √2 from the
  // centre: 1 + 1.414 = 2.414.
  EXPECT_NEAR(p.x, 1.0f + std::sqrt(2.0f), 1e-4f) << "the rotated box's corner points along +x";
  EXPECT_EQ(box.Get<Collider>()->ClosestPoint({1.2f, 0.1f, 0}), glm::vec3(1.2f, 0.1f, 0)) << "inside";

  Node& capsule = w.Capsule("Capsule", {0, 0, 0}, 0.5f, 3.0f);
  const glm::vec3 top = capsule.Get<Collider>()->ClosestPoint({0, 10, 0});
  // Height includes the round caps, so 3.0 puts the top at 1.5.
  EXPECT_NEAR(top.y, 1.5f, 1e-4f);
  const glm::vec3 side = capsule.Get<Collider>()->ClosestPoint({5, 0.5f, 0});
  EXPECT_NEAR(side.x, 0.5f, 1e-4f);
  EXPECT_NEAR(side.y, 0.5f, 1e-4f);
}
