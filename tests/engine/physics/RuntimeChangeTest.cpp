// Colliders and bodies changed while the simulation runs: trigger flags, sizes, kinematic
// switches on nested bodies, teleports, and callbacks that change the world mid-dispatch.
#include <gtest/gtest.h>

#include "PhysicsTestSupport.h"
#include "engine/physics/CharacterJoint.h"

using namespace Engine;
using PhysicsTest::ContactRecorder;

namespace {

struct RuntimeChangeTest : testing::Test {
  PhysicsTest::World w;
};

}  // namespace

TEST_F(RuntimeChangeTest, FlippingTheTriggerFlagEndsOneKindOfContactAndStartsTheOther) {
  Node& wall = w.Box("Wall", {0, 0, 0}, {1, 1, 1});
  ContactRecorder& wallLog = w.Record(wall);
  // The sphere's lowest point is at y = 0.4 and the wall's top at 0.5, so they overlap by 0.1 and
  // stay so throughout.
  Node& robber = w.Sphere("Robber", {0, 0.6f, 0}, 0.2f);
  w.Body(robber, true);
  w.Step(2);
  // Two steps have run, yet enter is reported once; the second step must not repeat it.
  ASSERT_EQ(wallLog.collisionEnter, 1);
  wall.Get<Collider>()->SetTrigger(true);
  // One step must deliver both the end of the old contact and the start of the new one, though
  // nothing has moved.
  w.Step();
  EXPECT_EQ(wallLog.collisionExit, 1);
  EXPECT_EQ(wallLog.triggerEnter, 1);
  wall.Get<Collider>()->SetTrigger(false);
  w.Step();
  EXPECT_EQ(wallLog.triggerExit, 1);
  // The count includes the first contact, so 2 means exactly one new enter.
  EXPECT_EQ(wallLog.collisionEnter, 2);
}

TEST_F(RuntimeChangeTest, KinematicBodiesTouchingEachOtherReport) {
  Node& a = w.Box("A", {0, 0, 0}, {1, 1, 1});
  w.Body(a, true);
  ContactRecorder& aLog = w.Record(a);
  // The boxes overlap by 0.1 along x. Bullet's default groups keep kinematic bodies from pairing
  // with each other, so this contact is easily lost when the filters change.
  Node& b = w.Box("B", {0.9f, 0, 0}, {1, 1, 1});
  w.Body(b, true);
  w.Step();
  EXPECT_EQ(aLog.collisionEnter, 1);
  EXPECT_EQ(aLog.enterCollision.rigidbody, b.Get<Rigidbody>());
}

TEST_F(RuntimeChangeTest, GrowingAColliderMakesItTouch) {
  ContactRecorder& log = w.Record(w.Box("Volume", {0, 0, 0}, {1, 1, 1}, true));
  Node& robber = w.Sphere("Robber", {2, 0, 0}, 0.3f);
  w.Body(robber, true);
  w.Step();
  EXPECT_EQ(log.triggerEnter, 0);
  // The sphere's near side moves from x = 1.7 to 0.4, past the volume's face at 0.5.
  robber.Get<SphereCollider>()->SetRadius(1.6f);
  w.Step();
  EXPECT_EQ(log.triggerEnter, 1);
  // The radius becomes 1.6 · 0.2 = 0.32, which puts the near side back at x = 1.68, clear of the
  // volume.
  robber.SetLocalScale({0.2f, 0.2f, 0.2f});  // the node's scale shrinks it back
  w.Step(2);
  EXPECT_EQ(log.triggerExit, 1);
}

TEST_F(RuntimeChangeTest, ScriptedMoveTeleportsADynamicBody) {
  Node& crate = w.Box("Crate", {0, 5, 0}, {0.5f, 0.5f, 0.5f});
  Rigidbody& body = w.Body(crate, false);
  w.Step(10);
  crate.SetPosition({3, 5, 0});
  w.Step();
  // The jump must not count as motion: 3 m in one step would mean 150 m/s and carry the crate well
  // past x = 3.
  EXPECT_NEAR(crate.Position().x, 3.0f, 1e-4f);
  EXPECT_LT(crate.Position().y, 5.0f);
  // Under gravity of about 9.81, eleven steps give roughly -2.2 m/s. Had the teleport cleared the
  // velocity, a single step would give only -0.2.
  EXPECT_LT(body.Velocity().y, -1.0f) << "keeps falling from the new place";
}

TEST_F(RuntimeChangeTest, CallbackSwitchingTheOtherSideOffStopsItsRemainingCallbacks) {
  // The first receiver switches the robber's node off: the robber gets no enter, nothing
  // crashes, and the pair is gone without exits.
  struct SwitchOff : Component {
    Node* target = nullptr;
    int enters = 0;
    void OnTriggerEnter(Collider&) override {
      ++enters;
      // Runs in the middle of delivery, so the receivers still to come have to be checked again
      // before each call.
      target->SetActive(false);
    }
  };
  Node& volume = w.Box("Volume", {0, 0, 0}, {2, 2, 2}, true);
  SwitchOff& switcher = volume.AddComponent<SwitchOff>();
  Node& robber = w.Sphere("Robber", {0, 0, 0}, 0.3f);
  // Must be set before the first step, because the callback uses the pointer without a check.
  switcher.target = &robber;
  w.Body(robber, true);
  ContactRecorder& robberLog = w.Record(robber);
  // A second robber overlapping in the same step is still reported.
  Node& other = w.Sphere("Other", {0.5f, 0, 0}, 0.3f);
  w.Body(other, true);
  ContactRecorder& otherLog = w.Record(other);
  w.Step(3);
  // Either 1 or 2: if the pair with Other comes first, the robber is already off when its own turn
  // comes and the volume sees one enter.
  EXPECT_GE(switcher.enters, 1);
  // Holds because the volume is told of the pair before the robber is.
  EXPECT_EQ(robberLog.triggerEnter, 0);
  EXPECT_EQ(robberLog.triggerExit, 0);
  EXPECT_EQ(otherLog.triggerEnter, 1);
}

TEST_F(RuntimeChangeTest, NestedKinematicLimbsFallAsARagdollOnceReleased) {
  // Limbs as child nodes of the limb they hang from, kinematic with colliders off, as an
  // animated character keeps them; then switched to a ragdoll.
  w.Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
  std::vector<Rigidbody*> bodies;
  std::vector<Collider*> colliders;
  Node* parent = nullptr;
  for (int i = 0; i < 4; ++i) {
    Node& limb = w.scene.CreateNode("Limb" + std::to_string(i), parent);
    limb.SetPosition({0.4f * i, 3.0f, 0});
    auto& capsule = limb.AddComponent<CapsuleCollider>();
    capsule.SetRadius(0.1f);
    capsule.SetHeight(0.38f);
    capsule.SetDirection(0);
    capsule.SetEnabled(false);
    Rigidbody& body = w.Body(limb, true);
    if (parent) {
      auto& joint = limb.AddComponent<CharacterJoint>();
      joint.anchor = {-0.2f, 0, 0};
      joint.SetConnectedBody(parent->Get<Rigidbody>());
    }
    bodies.push_back(&body);
    colliders.push_back(&capsule);
    parent = &limb;
  }
  w.Step(10);
  EXPECT_EQ(bodies.back()->GetNode().Position(), glm::vec3(1.2f, 3.0f, 0)) << "kinematic: held by its node";

  for (Rigidbody* body : bodies) body->SetKinematic(false);
  for (Collider* collider : colliders) collider->SetEnabled(true);
  w.Step(300);
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    const glm::vec3 p = bodies[i]->GetNode().Position();
    EXPECT_NEAR(p.y, 0.1f, 0.06f) << "limb " << i;
    if (i > 0) {
      EXPECT_NEAR(glm::distance(p, bodies[i - 1]->GetNode().Position()), 0.4f, 0.05f);
    }
  }

  // Back to kinematic, pose restored by hand: the limbs stay where they are put.
  for (Rigidbody* body : bodies) body->SetKinematic(true);
  for (std::size_t i = 0; i < bodies.size(); ++i) bodies[i]->GetNode().SetPosition({0.4f * i, 3.0f, 0});
  w.Step(5);
  EXPECT_LT(glm::distance(bodies.back()->GetNode().Position(), glm::vec3(1.2f, 3.0f, 0)), 1e-5f);
}

TEST_F(RuntimeChangeTest, ContactsNameTheChildColliderThatTouched) {
  // A body with two solid child colliders: only the second one reaches the ledge.
  Node& robber = w.scene.CreateNode("Robber");
  w.Body(robber, true);
  // The recorders sit on the child nodes, because a contact is delivered to the node that holds
  // the collider, not just to the one with the body.
  ContactRecorder& armLog = w.Record(w.Box("Arm", {-2, 0, 0}, {0.5f, 0.5f, 0.5f}, false, &robber));
  Node& leg = w.Box("Leg", {2, 0, 0}, {0.5f, 0.5f, 0.5f}, false, &robber);
  ContactRecorder& legLog = w.Record(leg);
  // Its top is at y = -0.15 and the leg's underside at -0.25, an overlap of 0.1; the arm is 4 m
  // away along x.
  Node& ledge = w.Box("Ledge", {2, -0.4f, 0}, {1, 0.5f, 1});
  ContactRecorder& ledgeLog = w.Record(ledge);
  w.Step();
  EXPECT_EQ(armLog.collisionEnter, 0);
  EXPECT_EQ(legLog.collisionEnter, 1);
  // Seen from the ledge, the other side is the leg's collider together with the body on its
  // parent.
  EXPECT_EQ(ledgeLog.enterCollision.collider, leg.Get<Collider>());
  EXPECT_EQ(ledgeLog.enterCollision.rigidbody, robber.Get<Rigidbody>());
}

TEST_F(RuntimeChangeTest, GravityIsSettable) {
  Node& ball = w.Sphere("Ball", {0, 5, 0}, 0.2f);
  Rigidbody& body = w.Body(ball, false);
  // Set before the first step, so the ball gains no speed and its position can be compared
  // exactly.
  w.physics.SetGravity({0, 0, 0});
  w.Step(10);
  EXPECT_EQ(ball.Position(), glm::vec3(0, 5, 0));
  // Bullet stores gravity in each body, so the change has to reach a ball that is already being
  // simulated: 2 · 0.02 = 0.04 m/s after one step.
  w.physics.SetGravity({2, 0, 0});
  w.Step();
  EXPECT_NEAR(body.Velocity().x, 2.0f * Time::FixedDelta(), 1e-5f);
  EXPECT_EQ(w.physics.Gravity(), glm::vec3(2, 0, 0));
}

TEST_F(RuntimeChangeTest, ElevenLimbRagdollDroppedOnTheGroundComesToRest) {
  w.Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
  std::vector<Rigidbody*> limbs;
  // Creates one limb and joins it to the connected body. The hips pass null and so become the free
  // root; the joints keep their default anchor.
  auto limb = [&](Node* parent, const char* name, const glm::vec3& at, float height, Rigidbody* connected) {
    Node& node = w.scene.CreateNode(name, parent);
    node.SetPosition(at);
    auto& capsule = node.AddComponent<CapsuleCollider>();
    capsule.SetRadius(0.08f);
    capsule.SetHeight(height);
    Rigidbody& body = w.Body(node, false, 3.0f);
    if (connected) node.AddComponent<CharacterJoint>().SetConnectedBody(connected);
    limbs.push_back(&body);
    return &body;
  };
  // Each limb is placed as an offset from this point and not from its parent node.
  const glm::vec3 at(0, 2, 0);
  Rigidbody* hips = limb(nullptr, "Hips", at, 0.3f, nullptr);
  Rigidbody* spine = limb(&hips->GetNode(), "Spine", at + glm::vec3(0, 0.3f, 0), 0.3f, hips);
  limb(&spine->GetNode(), "Head", at + glm::vec3(0, 0.65f, 0), 0.25f, spine);
  // Each side adds four limbs, which with hips, spine and head makes 3 + 2 · 4 = 11.
  for (float side : {-1.0f, 1.0f}) {
    Rigidbody* arm = limb(&spine->GetNode(), "UpperArm", at + glm::vec3(0.3f * side, 0.35f, 0), 0.3f, spine);
    limb(&arm->GetNode(), "LowerArm", at + glm::vec3(0.6f * side, 0.35f, 0), 0.3f, arm);
    Rigidbody* thigh = limb(&hips->GetNode(), "Thigh", at + glm::vec3(0.12f * side, -0.4f, 0), 0.4f, hips);
    limb(&thigh->GetNode(), "Shin", at + glm::vec3(0.12f * side, -0.85f, 0), 0.4f, thigh);
  }
  ASSERT_EQ(limbs.size(), 11u);
  // Only the hips get this speed, whatever their mass of 3 kg; the joints have to drag the other
  // limbs along.
  hips->AddForce({3, 0, 1}, ForceMode::VelocityChange);  // tumble a little
  w.Step(400);
  for (Rigidbody* body : limbs) {
    const glm::vec3 p = body->GetNode().Position();
    ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << body->GetNode().Name();
    EXPECT_GT(p.y, 0.0f) << body->GetNode().Name() << " above the ground";
    // Standing upright, the head's centre would be about 1.7 above the ground, so 0.6 tells a
    // fallen body from a standing one.
    EXPECT_LT(p.y, 0.6f) << body->GetNode().Name() << " lies down";
    EXPECT_LT(glm::length(body->Velocity()), 0.2f) << body->GetNode().Name();
    // The shins start farthest from the hips, at about 0.86, so 1.5 leaves room for a sprawled
    // pose but not for a limb that came loose and rolled away.
    EXPECT_LT(glm::distance(p, hips->GetNode().Position()), 1.5f) << "held together";
  }
}

// A body whose colliders are all triggers has no shape of its own and touches nothing but
// through them; once it gains a solid collider, overlapping its neighbours, it touches them.
TEST_F(RuntimeChangeTest, BodyWithOnlyTriggersTouchesOnceItGainsASolidCollider) {
  Node& wall = w.Box("Wall", {0, 0, 0}, {1, 1, 1});
  ContactRecorder& wallLog = w.Record(wall);
  Node& robber = w.Box("Robber", {0, 0.5f, 0}, {0.4f, 0.4f, 0.4f}, true);
  w.Body(robber, true);
  w.Step(2);
  EXPECT_EQ(wallLog.triggerEnter, 1) << "the trigger still meets the wall";
  EXPECT_EQ(wallLog.collisionEnter, 0);
  robber.Get<Collider>()->SetTrigger(false);  // its only collider turns solid
  w.Step();
  EXPECT_EQ(wallLog.collisionEnter, 1);
  robber.Get<Collider>()->SetTrigger(true);
  w.Step();
  EXPECT_EQ(wallLog.collisionExit, 1);
  // A solid collider added below the body joins it and touches at once.
  Node& hand = w.Box("Hand", {0.3f, 0.5f, 0}, {0.2f, 0.2f, 0.2f}, false, &robber);
  w.Step();
  EXPECT_EQ(wallLog.collisionEnter, 2);
  EXPECT_EQ(wallLog.enterCollision.collider, hand.Get<Collider>());
  EXPECT_EQ(w.physics.TouchingPairCount(), 2) << "the trigger and the hand";
}

// Pairs of static and kinematic colliders that stand still keep their touch from step to
// step; whatever moves one of them (its node, a collider below a body, a body that was
// falling until this step) is seen at the next step.
TEST_F(RuntimeChangeTest, StandingVolumesKeepTouchingUntilSomethingMovesThem) {
  // Two volumes that overlap, one on a kinematic body: they stay inside each other.
  Node& loot = w.Box("Loot", {0, 0, 0}, {1, 1, 1}, true);
  ContactRecorder& lootLog = w.Record(loot);
  Node& officer = w.Box("Officer", {0.8f, 0, 0}, {1, 1, 1}, true);
  w.Body(officer, true);
  w.Step(5);
  EXPECT_EQ(lootLog.triggerEnter, 1);
  EXPECT_EQ(lootLog.triggerStay, 4);
  loot.SetPosition({3, 0, 0});  // the static one is moved away...
  w.Step();
  EXPECT_EQ(lootLog.triggerExit, 1);
  loot.SetPosition({0, 0, 0});  // ...and back
  w.Step(3);
  EXPECT_EQ(lootLog.triggerEnter, 2);
  EXPECT_EQ(lootLog.triggerStay, 6);

  // A solid collider on a child of a standing kinematic body, moved off a wall and back.
  Node& wall = w.Box("Wall", {0, -5, 0}, {1, 1, 1});
  ContactRecorder& wallLog = w.Record(wall);
  Node& robber = w.scene.CreateNode("Robber");
  robber.SetPosition({0, -4, 0});
  w.Body(robber, true);
  Node& foot = w.Box("Foot", {0, -4.45f, 0}, {0.2f, 0.2f, 0.2f}, false, &robber);
  w.Step(3);
  EXPECT_EQ(wallLog.collisionEnter, 1);
  foot.SetLocalPosition({0, -0.37f, 0});  // 3 cm above the wall: near, but not touching
  w.Step();
  EXPECT_EQ(wallLog.collisionExit, 1);
  foot.SetLocalPosition({0, -0.45f, 0});
  w.Step();
  EXPECT_EQ(wallLog.collisionEnter, 2);

  // A falling body made kinematic as it reaches a volume: where the fall left it counts.
  Node& pad = w.Box("Pad", {10, 0, 0}, {2, 0.2f, 2}, true);
  ContactRecorder& padLog = w.Record(pad);
  Node& ball = w.Sphere("Ball", {10, 0.6f, 0}, 0.2f);
  Rigidbody& body = w.Body(ball, false);
  for (int i = 0; i < 120 && ball.Position().y - 0.2f > 0.1f; ++i) w.Step();
  ASSERT_LE(ball.Position().y - 0.2f, 0.1f) << "the ball reached the pad";
  const int entersBefore = padLog.triggerEnter;
  body.SetKinematic(true);
  w.Step();
  EXPECT_EQ(padLog.triggerEnter, std::max(entersBefore, 1));
  w.Step(2);
  EXPECT_EQ(padLog.triggerExit, 0) << "resting inside, it stays";
}
