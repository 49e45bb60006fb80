/*
 * Runs particle systems through a FrameLoop with fixed time steps and counts or inspects the live
 * particles. The fixture keeps its system under an inactive holder, so a test can set fields first
 * and then activate it, which starts playback when playOnAwake is set. From there the system's own
 * clock drives bursts, steady emission, looping and ageing. Two standalone tests cover seeding and
 * the cone shape, the latter by emitting directly with no frame run.
 */
#include <gtest/gtest.h>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/loop/FrameLoop.h"
#include "engine/render/ParticleSystem.h"
#include "support/AllocationCounter.h"

using namespace Engine;

namespace {

// A system configured before its node wakes, as a prefab would be.
struct ParticleTest : testing::Test {
  // Member order matters: the scene must exist before the loop and the nodes below, whose
  // initialisers use it.
  Scene scene;
  FrameLoop loop{scene};
  // The holder is switched off before the child is created, so adding the component to the child
  // does not start it.
  Node& holder = [this]() -> Node& {
    Node& n = scene.CreateNode("Holder");
    n.SetActive(false);
    return n;
  }();
  Node& node = scene.CreateNode("Effect", &holder);
  ParticleSystem& ps = node.AddComponent<ParticleSystem>();

  void Activate() { holder.SetActive(true); }
  void Frames(int count, float dt = 0.1f) { loop.Run(count, dt); }
};

}  // namespace

TEST_F(ParticleTest, BurstsFireOnceAtTheirTimeAndPlayingEndsWithTheLastParticle) {
  ps.duration = 1.0f;
  ps.startLifetime = {0.5f, 0.5f};
  // The later burst comes first in the list, so a system that walked it in order without sorting
  // or searching would miss the one at 0.
  ps.bursts = {{0.3f, 4}, {0.0f, 10}};  // out of order on purpose
  Activate();
  EXPECT_TRUE(ps.IsPlaying());
  Frames(1);  // t = 0.1: the burst at 0
  EXPECT_EQ(ps.ParticleCount(), 10u);
  Frames(2);  // t = 0.3: the second burst
  EXPECT_EQ(ps.ParticleCount(), 14u);
  Frames(3);  // t = 0.6: the first ten have lived 0.5 s
  EXPECT_EQ(ps.ParticleCount(), 4u);
  // The four from the burst at 0.3 reach their 0.5 s lifetime at 0.8, before this point.
  Frames(4);  // t = 1.0: no more emission, the rest died
  EXPECT_EQ(ps.ParticleCount(), 0u);
  EXPECT_FALSE(ps.IsEmitting());
  EXPECT_FALSE(ps.IsPlaying());
  EXPECT_FLOAT_EQ(ps.Time(), 1.0f);
  Frames(5);
  EXPECT_EQ(ps.ParticleCount(), 0u) << "a finished system does not start again by itself";
}

TEST_F(ParticleTest, RateOverTimeEmitsEvenlyAndCarriesFractions) {
  ps.duration = 2.0f;
  ps.rateOverTime = 15.0f;
  ps.startLifetime = {10.0f, 10.0f};
  Activate();
  // Dropping the half particle each frame would give 10 after ten frames instead of 15.
  Frames(10, 0.1f);  // one second: 15 particles, 1.5 a frame
  EXPECT_EQ(ps.ParticleCount(), 15u);
  Frames(20, 0.1f);  // past the duration: the second second's 15, nothing more
  // The lifetime of 10 s outlasts the run, so the count equals the total emitted.
  EXPECT_EQ(ps.ParticleCount(), 30u);
  EXPECT_TRUE(ps.IsPlaying()) << "still playing while particles live";
  EXPECT_FALSE(ps.IsEmitting());
}

TEST_F(ParticleTest, LoopingRepeatsBurstsEveryCycle) {
  ps.duration = 0.5f;
  ps.loop = true;
  ps.startLifetime = {10.0f, 10.0f};
  ps.bursts = {{0.0f, 3}};
  Activate();
  // Three cycle starts of three particles each give 9. Reaching 1.0 wraps the clock, which is why
  // the time reads near 0 below.
  Frames(10, 0.1f);  // cycles start at 0, 0.5 and (just reached) 1.0
  EXPECT_EQ(ps.ParticleCount(), 9u);
  EXPECT_TRUE(ps.IsEmitting());
  EXPECT_NEAR(ps.Time(), 0.0f, 1e-4f);
}

TEST_F(ParticleTest, EveryActivationRestartsAPlayOnAwakeSystem) {
  ps.duration = 1.0f;
  ps.startLifetime = {5.0f, 5.0f};
  ps.bursts = {{0.0f, 5}};
  Activate();
  // 1.2 s is past the duration but well within the 5 s lifetime, so particles remain after
  // emission has ended.
  Frames(12);
  EXPECT_EQ(ps.ParticleCount(), 5u);
  EXPECT_FALSE(ps.IsEmitting());
  holder.SetActive(false);
  EXPECT_EQ(ps.ParticleCount(), 0u) << "particles vanish with their object";
  EXPECT_FALSE(ps.IsPlaying());
  holder.SetActive(true);
  EXPECT_TRUE(ps.IsPlaying());
  EXPECT_EQ(ps.Time(), 0.0f);
  Frames(1);
  // Five again, not ten: the restart begins from an empty system and fires the burst once more.
  EXPECT_EQ(ps.ParticleCount(), 5u);
}

TEST_F(ParticleTest, WithoutPlayOnAwakeNothingHappensUntilPlay) {
  ps.playOnAwake = false;
  ps.bursts = {{0.0f, 2}};
  Activate();
  Frames(3);
  EXPECT_FALSE(ps.IsPlaying());
  EXPECT_EQ(ps.ParticleCount(), 0u);
  ps.Play();
  Frames(1);
  EXPECT_EQ(ps.ParticleCount(), 2u);
}

TEST_F(ParticleTest, SetTimeZeroReplaysAndStopEndsEmission) {
  ps.duration = 1.0f;
  ps.startLifetime = {5.0f, 5.0f};
  ps.bursts = {{0.0f, 2}, {0.5f, 3}};
  Activate();
  Frames(6);  // t = 0.6
  EXPECT_EQ(ps.ParticleCount(), 5u);
  // Rewinding moves the clock but keeps the live particles, so the next run adds five to the five
  // already there.
  ps.SetTime(0.0f);
  ps.Play();
  Frames(6);
  EXPECT_EQ(ps.ParticleCount(), 10u) << "both bursts fired again";
  ps.SetTime(0.4f);  // only the later burst is ahead
  // One step moves the clock from 0.4 to 0.5 and crosses the later burst, adding 3 to 10.
  Frames(1);
  EXPECT_EQ(ps.ParticleCount(), 13u);
  ps.Stop();
  EXPECT_FALSE(ps.IsPlaying());
  ps.SetTime(0.0f);
  Frames(3);
  EXPECT_EQ(ps.ParticleCount(), 13u) << "a stopped system emits nothing";
  // With true, the live particles are removed as well; the plain Stop above left all 13.
  ps.Stop(true);
  EXPECT_EQ(ps.ParticleCount(), 0u);
  // Play after a finished run starts from the top.
  ps.Play();
  Frames(1);
  EXPECT_EQ(ps.ParticleCount(), 2u);
}

TEST_F(ParticleTest, ColourOverLifetimeMultipliesTheStartColour) {
  ps.duration = 1.0f;
  ps.startLifetime = {1.0f, 1.0f};
  ps.bursts = {{0.0f, 1}};
  ps.SetStartColor({1.0f, 0.5f, 1.0f, 1.0f});
  ps.colorOverLifetime.keys = {{0.0f, {1, 1, 1, 1}}, {0.5f, {1, 0, 0, 1}}, {1.0f, {0, 0, 0, 0}}};
  Activate();
  // The first frame gives birth to the particle; the frames after it provide the age.
  Frames(1, 0.01f);
  ASSERT_EQ(ps.ParticleCount(), 1u);
  Frames(25, 0.01f);  // age 0.25: halfway from white to red
  // The gradient gives (1, 0.5, 0.5) here; times the start colour (1, 0.5, 1) that is (1, 0.25,
  // 0.5).
  glm::vec4 c = ps.Particles()[0].color;
  EXPECT_NEAR(c.r, 1.0f, 1e-3f);
  EXPECT_NEAR(c.g, 0.25f, 1e-3f);
  EXPECT_NEAR(c.b, 0.5f, 1e-3f);
  Frames(50, 0.01f);  // age 0.75: halfway from red to clear
  c = ps.Particles()[0].color;
  EXPECT_NEAR(c.r, 0.5f, 1e-3f);
  EXPECT_NEAR(c.a, 0.5f, 1e-3f);
  // A gradient without keys evaluates to opaque white, which leaves the start colour unchanged
  // when multiplied.
  EXPECT_EQ(ColorGradient{}.Evaluate(0.3f), glm::vec4(1.0f));
}

TEST_F(ParticleTest, WorldSpaceParticlesStayBehindAMovingEmitterAndGravityPulls) {
  ps.duration = 1.0f;
  ps.startLifetime = {5.0f, 5.0f};
  ps.startSpeed = {0.0f, 0.0f};
  ps.bursts = {{0.0f, 1}};
  ps.simulationSpace = SimulationSpace::World;
  ps.gravityModifier = 1.0f;
  node.SetPosition({3.0f, 0.0f, 0.0f});
  Activate();
  Frames(1);
  // Moves the emitter after the birth. In local space the particle would follow it to x = -50.
  node.SetPosition({-50.0f, 0.0f, 0.0f});
  Frames(10);
  ASSERT_EQ(ps.ParticleCount(), 1u);
  const Particle& p = ps.Particles()[0];
  EXPECT_FLOAT_EQ(p.position.x, 3.0f);
  // One second of free fall is about 4.9 units down, so -3 leaves room for the integration method.
  EXPECT_LT(p.position.y, -3.0f);
  EXPECT_NEAR(p.velocity.y, -9.81f * 1.0f, 0.01f);
}

TEST_F(ParticleTest, CapacityCapsEmissionAndSteadyPlayAllocatesNothing) {
  ps.maxParticles = 20;
  ps.loop = true;
  ps.duration = 1.0f;
  ps.rateOverTime = 100.0f;
  ps.startLifetime = {0.1f, 0.3f};
  // The burst asks for 50 with room for 20, so the cap is reached at once and the pool is full
  // before counting begins.
  ps.bursts = {{0.0f, 50}};
  Activate();
  Frames(30, 1.0f / 60.0f);
  EXPECT_LE(ps.ParticleCount(), 20u);
#if !defined(__SANITIZE_ADDRESS__)
  ::Test::AllocationCounter counter;
  Frames(120, 1.0f / 60.0f);
  EXPECT_EQ(counter.Count(), 0u);
#endif
}

TEST(ParticleDeterminism, TheSameSeedGivesTheSameParticles) {
  auto run = [](std::uint64_t seed) {
    Scene scene;
    FrameLoop loop(scene);
    Node& holder = scene.CreateNode("H");
    // Inactive while the fields are set, so the seed is in place before the first random draw.
    holder.SetActive(false);
    auto& ps = scene.CreateNode("P", &holder).AddComponent<ParticleSystem>();
    ps.randomSeed = seed;
    ps.shape = EmitterShape::Sphere;
    ps.shapeRadius = 1.0f;
    ps.startSpeed = {1.0f, 4.0f};
    ps.startSize = {0.1f, 0.5f};
    ps.bursts = {{0.0f, 8}};
    holder.SetActive(true);
    loop.Run(3, 0.05f);
    std::vector<glm::vec3> positions;
    for (const Particle& p : ps.Particles()) positions.push_back(p.position);
    return positions;
  };
  EXPECT_EQ(run(42), run(42));
  // Guards against a constant seed, which would satisfy the equality above.
  EXPECT_NE(run(42), run(43));
}

TEST(ParticleShape, ConeParticlesLeaveWithinTheAngleAlongForward) {
  Scene scene;
  FrameLoop loop(scene);
  auto& ps = scene.CreateNode("P").AddComponent<ParticleSystem>();
  ps.playOnAwake = false;
  ps.shape = EmitterShape::Cone;
  ps.shapeAngle = 30.0f;
  ps.shapeRadius = 0.5f;
  ps.startSpeed = {2.0f, 2.0f};
  // Emits at once without Play or a frame, so the particles still have their starting positions
  // and velocities.
  ps.Emit(200);
  ASSERT_EQ(ps.ParticleCount(), 200u);
  const float minCos = std::cos(glm::radians(30.0f)) - 1e-4f;
  for (const Particle& p : ps.Particles()) {
    EXPECT_NEAR(glm::length(p.velocity), 2.0f, 1e-4f);
    // Dividing z by the speed of 2 gives the cosine of the angle from +Z, which is forward for
    // this unrotated node; 30 degrees allows no less than 0.866.
    EXPECT_GE(p.velocity.z / 2.0f, minCos);
    EXPECT_LE(glm::length(glm::vec2(p.position)), 0.5f + 1e-4f);
  }
}
