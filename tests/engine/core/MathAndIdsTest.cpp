/*
 * Checks the name hash, the seeded random numbers, the conversion between Euler angles and
 * quaternions, and the poses of nodes under a parent. Vectors go through ExpectVecNear, because
 * trigonometry leaves small rounding errors. The Transform test is one sequence in which later
 * expectations build on the poses set earlier, so its steps cannot be reordered.
 */
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "engine/core/Hash.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Rotation.h"
#include "engine/core/Scene.h"

using namespace Engine;

namespace {
// A failure is reported at the lines of this helper, which is why the looping caller adds a trace
// naming its case.
void ExpectVecNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}
}  // namespace

TEST(Hash, IsSignedCrc32OfTheName) {
  EXPECT_EQ(StringToHash(""), 0);
  // The value is above the largest int, so as a signed number it is negative: -873187034.
  EXPECT_EQ(StringToHash("123456789"), static_cast<int>(0xCBF43926u));  // the CRC-32 check value
  EXPECT_NE(StringToHash("Kick"), StringToHash("kick"));
}

TEST(Random, RangesAndDeterminism) {
  Random a(42), b(42);
  bool sawMin = false;
  for (int i = 0; i < 2000; ++i) {
    const int value = a.Range(3, 7);
    EXPECT_EQ(value, b.Range(3, 7));
    EXPECT_GE(value, 3);
    EXPECT_LT(value, 7);  // the top is excluded
    sawMin |= value == 3;
    const float f = a.Range(-1.0f, 1.0f);
    // The result is dropped; the draw keeps b in step with a, or the next integer comparison would
    // pair different places in the sequence.
    b.Range(-1.0f, 1.0f);
    EXPECT_GE(f, -1.0f);
    EXPECT_LE(f, 1.0f);
  }
  EXPECT_TRUE(sawMin);
  // An empty range returns its bound, although the top is otherwise excluded for integers.
  EXPECT_EQ(a.Range(5, 5), 5);
  EXPECT_EQ(a.Range(2.5f, 2.5f), 2.5f);
}

TEST(Rotation, EulerReadBackIsNormalized) {
  // Angles come back within 0 to 360, so -10 reads as 350. A pitch of 100 is past vertical, and
  // the same rotation reads as pitch 80 with yaw and roll turned by 180.
  struct Case {
    glm::vec3 written, readBack;
  };
  for (const Case& c : {Case{{0, 90, 0}, {0, 90, 0}}, Case{{-10, 0, 0}, {350, 0, 0}},
                        Case{{100, 0, 0}, {80, 180, 180}}, Case{{30, 45, 60}, {30, 45, 60}},
                        Case{{0, -90, 0}, {0, 270, 0}}, Case{{0, 0, 370}, {0, 0, 10}}}) {
    SCOPED_TRACE(testing::Message() << c.written.x << "," << c.written.y << "," << c.written.z);
    ExpectVecNear(QuatToEuler(EulerToQuat(c.written)), c.readBack);
  }
}

TEST(Rotation, LeftHandedConventions) {
  // +90 yaw turns forward (+Z) into right (+X); Z is applied first, then X, then Y.
  ExpectVecNear(EulerToQuat({0, 90, 0}) * glm::vec3(0, 0, 1), {1, 0, 0});
  ExpectVecNear(EulerToQuat({90, 0, 0}) * glm::vec3(0, 0, 1), {0, -1, 0});  // pitch down
  const glm::quat q = EulerToQuat({20, 30, 40});
  // In a quaternion product the rightmost factor acts first: roll 40, then pitch 20, then yaw 30.
  const glm::quat composed = AngleAxis(30, {0, 1, 0}) * AngleAxis(20, {1, 0, 0}) * AngleAxis(40, {0, 0, 1});
  // q and -q are the same rotation, so the sign of the dot product is ignored.
  EXPECT_NEAR(std::abs(glm::dot(q, composed)), 1.0f, 1e-5f);
}

TEST(Transform, WorldPoseThroughParentsAndReparenting) {
  Scene scene;
  Node& parent = scene.CreateNode("Parent");
  parent.SetLocalPosition({10, 0, 0});
  parent.SetLocalEulerAngles({0, 90, 0});
  parent.SetLocalScale({2, 2, 2});
  Node& child = scene.CreateNode("Child", &parent);
  child.SetLocalPosition({0, 0, 1});
  // The local (0, 0, 1) is scaled to (0, 0, 2), turned by the yaw to (2, 0, 0), then moved by the
  // parent's 10.
  ExpectVecNear(child.Position(), {12, 0, 0});
  ExpectVecNear(child.Forward(), {1, 0, 0});

  child.SetPosition({0, 5, 0});
  ExpectVecNear(child.Position(), {0, 5, 0});
  parent.SetLocalPosition({20, 0, 0});  // moving the parent moves the cached child
  ExpectVecNear(child.Position(), {10, 5, 0});

  // With true the world pose is kept, so the scale of 2 inherited from the parent becomes the
  // child's own.
  child.SetParent(nullptr, true);
  ExpectVecNear(child.Position(), {10, 5, 0});
  ExpectVecNear(child.LossyScale(), {2, 2, 2});
  // With false the local numbers are kept and the world pose changes instead.
  child.SetParent(&parent, false);
  ExpectVecNear(child.LocalPosition(), {10, 5, 0});

  // A node cannot become its own descendant's child.
  Node& grandchild = scene.CreateNode("G", &child);
  // Must exist before the refused SetParent, whose error it captures.
  LogCapture log;
  parent.SetParent(&grandchild);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "own descendant"));
  EXPECT_EQ(parent.Parent(), nullptr);
  // The path leaves out the node it starts from.
  EXPECT_EQ(grandchild.PathFrom(parent), "Child/G");
}
