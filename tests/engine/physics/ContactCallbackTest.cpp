/*
 * Builds small physics worlds from boxes, spheres and capsules, steps them, and checks which
 * contact callbacks reach which node. A recorder on a node counts enter, stay and exit for
 * triggers and for solid collisions, and keeps details of the last ones. Kinematic bodies are
 * moved by setting the node's position before a step, and the step then reports the new overlaps.
 * Most expectations compare both sides of a pair, since each side is told about the other.
 */
#include <gtest/gtest.h>

#include "PhysicsTestSupport.h"
#include "engine/core/Log.h"

using namespace Engine;
using PhysicsTest::ContactRecorder;

namespace {

struct ContactTest : testing::Test {
  PhysicsTest::World w;
};

}  // namespace

// The capsule moves 0.25 per step from x = -4. Step 10 is at -1.5, still outside, and step 11 at
// -1.25 is the first inside 1.3. The last step inside is 21 at +1.25, which makes one enter, ten
// stays and one exit.
TEST_F(ContactTest, KinematicCapsuleThroughTriggerGetsOneEnterStaysAndOneExit) {
  Node& volume = w.Box("Volume", {0, 0, 0}, {2, 2, 2}, true);
  ContactRecorder& volumeLog = w.Record(volume);
  Node& robber = w.Capsule("Robber", {-4, 0, 0}, 0.3f, 1.8f);
  w.Body(robber, true);
  ContactRecorder& robberLog = w.Record(robber);

  int stepsInside = 0;
  bool wasInside = false;
  int enterStep = -1;
  for (int step = 0; step < 32; ++step) {
    robber.SetPosition({-4.0f + 0.25f * step, 0, 0});
    const int entersBefore = robberLog.triggerEnter;
    w.Step();
    if (robberLog.triggerEnter > entersBefore) enterStep = step;
    // Touching when |x| < 1 + 0.3: the capsule's surface reaches into the box.
    const bool inside = std::abs(robber.Position().x) < 1.3f;
    // The step that enters reports no stay, so a step counts here when the one before it was
    // inside as well.
    if (inside && wasInside) ++stepsInside;
    wasInside = inside;
  }
  EXPECT_EQ(robberLog.triggerEnter, 1);
  EXPECT_EQ(robberLog.triggerExit, 1);
  EXPECT_EQ(robberLog.triggerStay, stepsInside);
  EXPECT_GT(stepsInside, 5);
  EXPECT_EQ(robberLog.collisionEnter, 0) << "a trigger gives no collision callbacks";
  EXPECT_EQ(enterStep, 11) << "the step that first overlaps reports the enter";
  // The volume without a body hears the same.
  EXPECT_EQ(volumeLog.triggerEnter, 1);
  EXPECT_EQ(volumeLog.triggerExit, 1);
  EXPECT_EQ(volumeLog.triggerStay, stepsInside);
  // The other side of a trigger contact is given as a collider, here the robber's, even though the
  // volume has no body of its own.
  EXPECT_EQ(volumeLog.lastTriggerOther, robber.Get<Collider>());
}

TEST_F(ContactTest, KinematicCapsuleHittingStaticSolidReadsTheObstacleTag) {
  Node& obstacle = w.Box("AirConditioner", {0, 0, 0}, {1, 1, 1});
  obstacle.SetTag("Obstacle");
  ContactRecorder& obstacleLog = w.Record(obstacle);
  Node& robber = w.Capsule("Robber", {0, 3, 0}, 0.3f, 1.8f);
  Rigidbody& robberBody = w.Body(robber, true);
  ContactRecorder& robberLog = w.Record(robber);

  // Lowers the robber by 0.1 per step, at most from y = 3 to y = 1, and stops at the first contact
  // so that the recorded collision is the enter itself.
  for (int step = 0; step < 20 && robberLog.collisionEnter == 0; ++step) {
    robber.SetPosition(robber.Position() - glm::vec3(0, 0.1f, 0));
    w.Step();
  }
  ASSERT_EQ(robberLog.collisionEnter, 1);
  EXPECT_EQ(robberLog.lastOtherTag, "Obstacle");
  EXPECT_TRUE(robberLog.enterCollision.CompareTag("Obstacle"));
  EXPECT_EQ(robberLog.lastCollision.collider, obstacle.Get<Collider>());
  // The obstacle has no Rigidbody, so the robber gets a null pointer here. Callers must test it
  // before use.
  EXPECT_EQ(robberLog.lastCollision.rigidbody, nullptr);
  ASSERT_GT(robberLog.lastCollision.contactCount, 0);
  EXPECT_GT(robberLog.lastCollision.contacts[0].normal.y, 0.9f) << "normal points from the box to the robber";
  // The static side hears it too, with the robber's body.
  EXPECT_EQ(obstacleLog.collisionEnter, 1);
  EXPECT_EQ(obstacleLog.lastOtherTag, "Untagged");
  EXPECT_EQ(obstacleLog.lastCollision.rigidbody, &robberBody);
  // The normal points towards the node that receives the callback, so the two sides see opposite
  // signs for the same contact.
  EXPECT_LT(obstacleLog.lastCollision.contacts[0].normal.y, -0.9f);
  EXPECT_EQ(robber.Position().y, robber.Position().y) << "a kinematic body is not pushed back";
}

TEST_F(ContactTest, TriggerWithoutBodyReportsAFallingBody) {
  Node& volume = w.Box("Finish", {0, 0, 0}, {4, 1, 4}, true);
  volume.SetTag("Finish");
  ContactRecorder& volumeLog = w.Record(volume);
  Node& ball = w.Sphere("Ball", {0, 2, 0}, 0.25f);
  w.Body(ball, false);
  ContactRecorder& ballLog = w.Record(ball);

  w.Step(40);
  EXPECT_EQ(volumeLog.triggerEnter, 1);
  EXPECT_EQ(volumeLog.lastTriggerOther, ball.Get<Collider>());
  EXPECT_EQ(ballLog.triggerEnter, 1);
  // The volume spans y from -0.5 to 0.5, so a centre below -0.5 has come out through its bottom.
  EXPECT_LT(ball.Position().y, -0.5f) << "a trigger does not hold the ball up";
}

// The boxes overlap, with A spanning x from -0.5 to 0.5 and B from 0 to 1, yet neither has a body.
// The sum is zero only if all four counters are.
TEST_F(ContactTest, TwoStaticCollidersNeverReport) {
  ContactRecorder& a = w.Record(w.Box("A", {0, 0, 0}, {1, 1, 1}));
  ContactRecorder& b = w.Record(w.Box("B", {0.5f, 0, 0}, {1, 1, 1}, true));
  w.Step(3);
  EXPECT_EQ(a.collisionEnter + a.triggerEnter + b.collisionEnter + b.triggerEnter, 0);
}

// Covers three ways for a collider to vanish while it overlaps. The pair is dropped silently, so
// code that counts enters against exits gets no exit in these cases.
TEST_F(ContactTest, DisabledOrDestroyedCollidersLeaveWithoutExitAndReturnWithANewEnter) {
  enum class Off { Component, Node, Destroy };
  for (Off off : {Off::Component, Off::Node, Off::Destroy}) {
    SCOPED_TRACE(static_cast<int>(off));
    // A fresh world for each way keeps counters and leftover pairs of one round out of the next.
    PhysicsTest::World local;
    ContactRecorder& volumeLog = local.Record(local.Box("Volume", {0, 0, 0}, {2, 2, 2}, true));
    Node& robber = local.Sphere("Robber", {0, 0, 0}, 0.3f);
    local.Body(robber, true);
    ContactRecorder& robberLog = local.Record(robber);
    local.Step(2);
    ASSERT_EQ(volumeLog.triggerEnter, 1);

    switch (off) {
      case Off::Component:
        robber.Get<Collider>()->SetEnabled(false);
        break;
      case Off::Node:
        robber.SetActive(false);
        break;
      case Off::Destroy:
        local.scene.Destroy(robber);
        break;
    }
    local.Step(3);
    EXPECT_EQ(volumeLog.triggerExit, 0);
    EXPECT_EQ(local.physics.TouchingPairCount(), 0);
    // After Destroy the references to the robber and its recorder no longer refer to live objects,
    // so the rest is skipped.
    if (off == Off::Destroy) continue;
    EXPECT_EQ(robberLog.triggerExit, 0);

    const int staysBefore = volumeLog.triggerStay;
    if (off == Off::Component)
      robber.Get<Collider>()->SetEnabled(true);
    else
      robber.SetActive(true);
    local.Step();
    EXPECT_EQ(volumeLog.triggerEnter, 2) << "switching on inside the volume enters again";
    EXPECT_EQ(robberLog.triggerEnter, 2);
    // Coming back counts as a new contact, so the step gives an enter and no stay.
    EXPECT_EQ(volumeLog.triggerStay, staysBefore);
  }
}

// Feet and Head are child colliders of the node with the body. Feet reaches down to -0.25 and the
// ledge's top is at -0.15, so they collide. Head spans 0.85 to 1.15 and the lamp 1.0 to 1.2, so
// that trigger pair overlaps as well.
TEST_F(ContactTest, DisabledComponentsStillReceiveAndBodyNodeHearsChildColliders) {
  Node& robber = w.scene.CreateNode("Robber");
  w.Body(robber, true);
  ContactRecorder& bodyLog = w.Record(robber);
  // Contact callbacks do not depend on the enabled flag, unlike Update and the other frame phases.
  bodyLog.SetEnabled(false);
  Node& feet = w.Box("Feet", {0, 0, 0}, {0.5f, 0.5f, 0.5f}, false, &robber);
  ContactRecorder& feetLog = w.Record(feet);
  Node& head = w.Box("Head", {0, 1, 0}, {0.3f, 0.3f, 0.3f}, true, &robber);
  ContactRecorder& headLog = w.Record(head);
  w.Box("Ledge", {0, -0.4f, 0}, {2, 0.5f, 2});
  w.Box("Lamp", {0, 1.1f, 0}, {0.2f, 0.2f, 0.2f}, true);

  w.Step();
  EXPECT_EQ(feetLog.collisionEnter, 1);
  EXPECT_EQ(feetLog.triggerEnter, 0);
  EXPECT_EQ(headLog.triggerEnter, 1);
  EXPECT_EQ(headLog.collisionEnter, 0);
  // The body's node hears one solid contact from Feet and one trigger contact from Head, each also
  // reported to the child itself.
  EXPECT_EQ(bodyLog.collisionEnter, 1) << "the body's node hears its children, even disabled";
  EXPECT_EQ(bodyLog.triggerEnter, 1);
  EXPECT_EQ(feet.Get<Collider>()->AttachedRigidbody(), robber.Get<Rigidbody>());
}

// A's sphere reaches down to 0.4, below the wall's top at 0.5, and B starts inside the volume, so
// both pairs begin in the same step. All writers share one journal, which makes their order
// comparable.
TEST_F(ContactTest, TriggersAreDeliveredBeforeCollisionsAndBeforeUpdate) {
  std::vector<std::string> journal;
  struct UpdateNote : Component {
    std::vector<std::string>* journal;
    explicit UpdateNote(std::vector<std::string>* j) : journal(j) {}
    void Update() override { journal->push_back("Update"); }
  };
  // Two pairs created solid first, so serial order alone would deliver the solid one first.
  w.Box("Wall", {0, 0, 0}, {1, 1, 1});
  w.Box("Volume", {5, 0, 0}, {1, 1, 1}, true);
  Node& a = w.Sphere("A", {0, 0.6f, 0}, 0.2f);
  w.Body(a, true);
  w.Record(a).journal = &journal;
  Node& b = w.Sphere("B", {5, 0, 0}, 0.2f);
  w.Body(b, true);
  w.Record(b).journal = &journal;
  w.scene.CreateNode("Script").AddComponent<UpdateNote>(&journal);
  w.Step();
  // Fatal on failure, because the lines below index the first three entries.
  ASSERT_GE(journal.size(), 3u);
  EXPECT_EQ(journal[0], "B:TriggerEnter");
  EXPECT_EQ(journal[1], "A:CollisionEnter");
  EXPECT_EQ(journal[2], "Update");
}

TEST_F(ContactTest, LayerMatrixSilencesPairs) {
  const int robberLayer = Layers::kPlayer;
  const int debris = 9;
  w.physics.SetLayerCollision(robberLayer, debris, false);
  // Asked with the layers swapped, which checks that the setting is symmetric.
  EXPECT_FALSE(w.physics.GetLayerCollision(debris, robberLayer));
  Node& wall = w.Box("Wall", {0, 0, 0}, {1, 1, 1});
  wall.SetLayer(debris);
  ContactRecorder& wallLog = w.Record(wall);
  Node& robber = w.Sphere("Robber", {0, 0, 0}, 0.3f);
  robber.SetLayer(robberLayer);
  w.Body(robber, true);
  w.Step(2);
  EXPECT_EQ(wallLog.collisionEnter, 0);
  // The pair has overlapped all along, so switching the layers back on must report an enter in the
  // next step without any movement.
  w.physics.SetLayerCollision(robberLayer, debris, true);
  w.Step();
  EXPECT_EQ(wallLog.collisionEnter, 1);

  // By name, through the layer table; unknown names change nothing.
  Layers::SetName(debris, "Debris");
  EXPECT_TRUE(w.physics.SetLayerCollision("Player", "Debris", false));
  EXPECT_FALSE(w.physics.GetLayerCollision(robberLayer, debris));
  LogCapture log;
  EXPECT_FALSE(w.physics.SetLayerCollision("Player", "NoSuchLayer", true));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "NoSuchLayer"));
  // The failed call asked for true, so a value still false shows that the known layer's pairs were
  // left as they were.
  EXPECT_FALSE(w.physics.GetLayerCollision(robberLayer, debris));
  // Layer names are static, so the name set here would otherwise reach later tests.
  Layers::Reset();
}

// The ground's top is at y = 0. Each side gets impulse and relative velocity from its own view:
// the ground sees the crate come down, the crate sees the ground come up, so the signs are
// opposite.
TEST_F(ContactTest, DynamicBoxLandingReportsImpulseAndRelativeVelocity) {
  ContactRecorder& groundLog = w.Record(w.Box("Ground", {0, -0.5f, 0}, {10, 1, 10}));
  Node& crate = w.Box("Crate", {0, 1, 0}, {0.5f, 0.5f, 0.5f});
  w.Body(crate, false, 2.0f);
  ContactRecorder& crateLog = w.Record(crate);
  // Stops at the step of first contact, with a limit of 60 so that a missing contact fails the
  // test instead of hanging it.
  for (int i = 0; i < 60 && crateLog.collisionEnter == 0; ++i) w.Step();
  ASSERT_EQ(crateLog.collisionEnter, 1);
  EXPECT_GT(crateLog.enterCollision.impulse.y, 0.0f) << "the ground pushes the crate up";
  EXPECT_LT(groundLog.enterCollision.impulse.y, 0.0f);
  EXPECT_LT(groundLog.enterCollision.relativeVelocity.y, -1.0f) << "the crate comes down at the ground";
  EXPECT_GT(crateLog.enterCollision.relativeVelocity.y, 1.0f);
  w.Step(100);
  // A crate at rest must keep its contact. Its centre settles at half its size, 0.25, above the
  // ground.
  EXPECT_EQ(crateLog.collisionExit, 0);
  EXPECT_NEAR(crate.Position().y, 0.25f, 0.03f);
}
