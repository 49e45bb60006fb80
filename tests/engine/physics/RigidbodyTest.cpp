/*
 * Runs rigid bodies through fixed steps and compares the outcome with values from simple formulas
 * or with a resting pose. It covers kinematic and dynamic motion, forces and explosions,
 * constraints, joints, repeatable runs and allocations in steady state. Forces are queued on the
 * body and show up in its velocity after the next step, so the force tests step before they read.
 * Tests that go through a table of cases build a new World for each one, so no velocity carries
 * over.
 */
#include <gtest/gtest.h>

#include "PhysicsTestSupport.h"
#include "engine/physics/CharacterJoint.h"
#include "tests/support/AllocationCounter.h"

using namespace Engine;

namespace {

struct RigidbodyTest : testing::Test {
  PhysicsTest::World w;
};

}  // namespace

TEST_F(RigidbodyTest, KinematicBodyFollowsItsNodeAndFallsOnceSwitchedOff) {
  w.Box("Ground", {0, -0.5f, 0}, {10, 1, 10});
  Node& robber = w.Capsule("Robber", {0, 3, 0}, 0.3f, 1.8f);
  Rigidbody& body = w.Body(robber, true);
  w.Step(20);
  EXPECT_EQ(robber.Position(), glm::vec3(0, 3, 0)) << "gravity does not move a kinematic body";
  robber.SetPosition({1, 4, 0});
  w.Step();
  EXPECT_EQ(robber.Position(), glm::vec3(1, 4, 0));
  // The node rose from y = 3 to 4 within one step, so with h = 0.02 the body reports 1 / 0.02 = 50
  // m/s.
  EXPECT_NEAR(body.Velocity().y, 1.0f / Time::FixedDelta(), 1e-2f) << "velocity of the scripted move";

  body.SetKinematic(false);
  // The velocity derived from the scripted move is dropped on the switch; kept, it would throw the
  // capsule upwards at 50 m/s.
  EXPECT_EQ(body.Velocity(), glm::vec3(0.0f));
  w.Step(200);
  EXPECT_NEAR(robber.Position().y, 0.9f, 0.03f) << "rests on the ground: half the capsule's height";
  EXPECT_NEAR(robber.Position().x, 1.0f, 0.05f);
  EXPECT_LT(glm::length(body.Velocity()), 0.05f);
}

TEST_F(RigidbodyTest, ForceModesChangeVelocityAsTheirFormulasSay) {
  struct Case {
    ForceMode mode;
    float expectedDeltaV;  // for a 2 kg body pushed with 10 along x, h = 0.02
  };
  const float h = Time::FixedDelta();
  // With h = 0.02 the four results are 0.1, 0.2, 5 and 10. Force and Impulse divide by the mass;
  // Force and Acceleration scale with the step.
  const Case cases[] = {
      {ForceMode::Force, 10.0f * h / 2.0f},
      {ForceMode::Acceleration, 10.0f * h},
      {ForceMode::Impulse, 10.0f / 2.0f},
      {ForceMode::VelocityChange, 10.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    PhysicsTest::World local;
    Node& node = local.Sphere("Ball", {0, 0, 0}, 0.5f);
    Rigidbody& body = local.Body(node, false, 2.0f);
    body.SetUseGravity(false);
    local.Step();
    body.AddForce({10, 0, 0}, c.mode);
    EXPECT_EQ(body.Velocity().x, 0.0f) << "applied at the next step";
    local.Step();
    EXPECT_NEAR(body.Velocity().x, c.expectedDeltaV, 1e-4f);
    // A further step without a new force: a push that stayed queued would double the velocity
    // here.
    local.Step();
    EXPECT_NEAR(body.Velocity().x, c.expectedDeltaV, 1e-4f) << "applied once";
  }
}

TEST_F(RigidbodyTest, ExplosionPushesByItsFalloffAtAKnownDistance) {
  struct Case {
    const char* name;
    glm::vec3 center;
    float radius;
    float upwards;
    glm::vec3 expectedVelocity;  // 2 kg sphere of radius 0.5 at the origin, force 10, impulse mode
  };
  // P is the point of the body nearest the centre, d its distance and k the falloff. With radius
  // 0, k stays 1 and the push is 10 / 2 = 5; with radius 2, d = 2.5 lies outside and nothing
  // happens. The upwards case only turns the push, so its length is still 2.5.
  const Case cases[] = {
      // P = (0.5, 0, 0), d = 2.5, k = 1 - 2.5 / 5 = 0.5: Δv = 0.5 · 10 / 2 = 2.5 away from the centre.
      {"falloff", {3, 0, 0}, 5.0f, 0.0f, {-2.5f, 0, 0}},
      {"zero radius: no falloff", {3, 0, 0}, 0.0f, 0.0f, {-5.0f, 0, 0}},
      {"out of reach", {3, 0, 0}, 2.0f, 0.0f, {0, 0, 0}},
      // Same P and k; the direction is taken from 2.5 below the centre: (-2.5, 2.5, 0).
      {"upwards modifier lifts", {3, 0, 0}, 5.0f, 2.5f, {-2.5f * 0.70710678f, 2.5f * 0.70710678f, 0}},
      // Inside the body: P is the centre of mass, d = 0.2, k = 0.96, direction from C to P.
      {"inside", {0.2f, 0, 0}, 5.0f, 0.0f, {-0.96f * 5.0f, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsTest::World local;
    Node& node = local.Sphere("Chest", {0, 0, 0}, 0.5f);
    Rigidbody& body = local.Body(node, false, 2.0f);
    body.SetUseGravity(false);
    local.Step();
    body.AddExplosionForce(10.0f, c.center, c.radius, c.upwards, ForceMode::Impulse);
    // The explosion takes effect during this step, as a plain force does.
    local.Step();
    EXPECT_NEAR(body.Velocity().x, c.expectedVelocity.x, 1e-3f);
    EXPECT_NEAR(body.Velocity().y, c.expectedVelocity.y, 1e-3f);
    EXPECT_NEAR(body.Velocity().z, c.expectedVelocity.z, 1e-3f);
  }
}

TEST_F(RigidbodyTest, KinematicBodiesIgnoreForcesAndExplosions) {
  Node& node = w.Sphere("Ball", {0, 0, 0}, 0.5f);
  Rigidbody& body = w.Body(node, true);
  body.AddForce({100, 0, 0}, ForceMode::VelocityChange);
  body.AddExplosionForce(100, {1, 0, 0}, 5);
  w.Step(3);
  EXPECT_EQ(node.Position(), glm::vec3(0.0f));
  // A velocity set while kinematic waits until the body is dynamic (a ragdoll's push).
  body.SetVelocity({0, 5, 0});
  // Unlike the velocity of a scripted move, one set by hand survives the switch: one step at 5 m/s
  // moves the node by 0.1.
  body.SetKinematic(false);
  body.SetUseGravity(false);
  w.Step();
  EXPECT_NEAR(node.Position().y, 5.0f * Time::FixedDelta(), 1e-4f);
}

TEST_F(RigidbodyTest, FrozenRotationKeepsTheBodyUpright) {
  w.Box("Ground", {0, -0.5f, 0}, {10, 1, 10});
  Node& node = w.Box("Crate", {0, 0.6f, 0}, {1, 1, 1});
  Rigidbody& body = w.Body(node, false);
  body.SetConstraints(kFreezeRotation);
  // The push lands 0.5 above the crate's centre, at the height of its top face, so it would tip a
  // body that is free to rotate.
  body.AddForceAtPosition({0, 0, 50}, {0, 1.1f, 0}, ForceMode::Impulse);
  w.Step(30);
  // q and -q are the same rotation, hence the absolute value; 1 means no turn from the identity.
  EXPECT_NEAR(std::abs(glm::dot(node.Rotation(), glm::quat(1, 0, 0, 0))), 1.0f, 1e-5f);
  // Only rotation is frozen, so the crate must still slide away.
  EXPECT_GT(node.Position().z, 1.0f);
}

TEST_F(RigidbodyTest, ChainOfCharacterJointsFallsAndSettles) {
  w.Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
  // Five capsule links hanging off each other along x, 0.5 m apart, dropped from 2 m.
  Rigidbody* previous = nullptr;
  std::vector<Node*> links;
  for (int i = 0; i < 5; ++i) {
    Node& link = w.scene.CreateNode("Link" + std::to_string(i));
    link.SetPosition({0.5f * i, 2.0f, 0});
    auto& capsule = link.AddComponent<CapsuleCollider>();
    capsule.SetRadius(0.1f);
    capsule.SetHeight(0.45f);
    // Lays the capsule along x, the line of the chain. With a height of 0.45 and links 0.5 apart,
    // neighbours start with a gap of 0.05.
    capsule.SetDirection(0);
    Rigidbody& body = w.Body(link, false, 1.0f);
    if (previous) {
      auto& joint = link.AddComponent<CharacterJoint>();
      // Half the spacing back along x, so the joint sits midway between the two links. The first
      // link has no joint and is a free end.
      joint.anchor = {-0.25f, 0, 0};
      joint.SetConnectedBody(previous);
    }
    previous = &body;
    links.push_back(&link);
  }
  w.Step(300);
  for (std::size_t i = 0; i < links.size(); ++i) {
    const glm::vec3 p = links[i]->Position();
    ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    // A capsule lying on its side rests with its centre one radius, 0.1, above the ground.
    EXPECT_NEAR(p.y, 0.1f, 0.06f) << "link " << i << " lies on the ground";
    EXPECT_LT(glm::length(links[i]->Get<Rigidbody>()->Velocity()), 0.1f);
    if (i > 0) {
      // A bend at a joint brings the centres closer, to 0.5 · cos(angle / 2), so the tolerance
      // allows a bend of roughly 50 degrees but not a joint that has come apart.
      EXPECT_NEAR(glm::distance(p, links[i - 1]->Position()), 0.5f, 0.05f) << "the joints hold";
    }
  }
}

TEST_F(RigidbodyTest, SameInputsGiveTheSameRun) {
  // Each run builds its own world and returns plain numbers, so the two runs share no state.
  auto run = [] {
    PhysicsTest::World local;
    local.Box("Ground", {0, -0.5f, 0}, {10, 1, 10});
    std::vector<Node*> crates;
    for (int i = 0; i < 8; ++i) {
      // Each crate starts 0.6 above the last and 0.3 to the side, so they land on one another and
      // a small difference in contact order would grow.
      Node& crate = local.Box("Crate", {0.3f * i, 1.0f + 0.6f * i, 0.1f * i}, {0.5f, 0.5f, 0.5f});
      local.Body(crate, false);
      crates.push_back(&crate);
    }
    local.Step(120);
    std::vector<float> out;
    for (Node* crate : crates) {
      out.push_back(crate->Position().x);
      out.push_back(crate->Position().y);
      out.push_back(crate->Rotation().w);
    }
    return out;
  };
  // Compares 24 floats exactly, with no tolerance, since the claim is the same run and not a
  // similar one.
  EXPECT_EQ(run(), run());
}

TEST_F(RigidbodyTest, SteadyFixedStepsAllocateNothing) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the allocation counter is compiled out under ASan";
#else
  w.Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
  // Spans x from -1 to 1, across the robber's path, so enters, stays and exits fall inside the
  // counted steps.
  w.Record(w.Box("Volume", {0, 1, 0}, {2, 2, 2}, true));
  for (int i = 0; i < 10; ++i) w.Body(w.Box("Crate", {0.6f * i - 3, 0.25f, 0}, {0.5f, 0.5f, 0.5f}), false);
  Node& robber = w.Capsule("Robber", {-3, 1, 0}, 0.3f, 1.8f);
  w.Body(robber, true);
  // The recorder has no journal; with one, its strings would be counted as well.
  w.Record(robber);
  w.Step(30);  // warm Bullet's pools and the contact buffers
  ::Test::AllocationCounter counter;
  // Moves the robber from x = -3 to 2.9, through the volume and the row of crates, so contacts
  // keep changing while allocations are counted.
  for (int i = 0; i < 60; ++i) {
    robber.SetPosition({-3.0f + 0.1f * i, 1, 0});
    w.Step();
  }
  EXPECT_EQ(counter.Count(), 0u);
#endif
}
