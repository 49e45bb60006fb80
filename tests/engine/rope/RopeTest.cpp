#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/loop/FrameLoop.h"
#include "engine/rope/Rope.h"
#include "engine/rope/RopeAttachment.h"
#include "engine/rope/RopeCollider.h"
#include "engine/rope/RopeCursor.h"
#include "engine/rope/RopeSystem.h"
#include "tests/support/AllocationCounter.h"

using namespace Engine;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// A rope between an anchor node and a "robber" node, both ends pinned.
struct RopeTest : testing::Test {
  // Members are initialized in declaration order, and the later ones use the earlier: the loop and
  // nodes need the scene, and the pins need the rope node and their targets. Reordering them would
  // bind references to members that do not exist yet.
  Scene scene;
  FrameLoop loop{scene};
  Node& ropeNode = scene.CreateNode("Rope");
  Node& anchor = scene.CreateNode("Anchor");
  Node& robber = scene.CreateNode("Robber");
  Rope& rope = ropeNode.AddComponent<Rope>();
  RopeCursor& cursor = ropeNode.AddComponent<RopeCursor>();
  RopeAttachment& top = AddPin(anchor, RopeParticle::First);
  RopeAttachment& bottom = AddPin(robber, RopeParticle::Last);

  // Also runs while the fixture is being constructed, for top and bottom, so it may use only
  // members declared above them.
  RopeAttachment& AddPin(Node& target, RopeParticle particle) {
    auto& pin = ropeNode.AddComponent<RopeAttachment>();
    pin.SetTarget(&target);
    pin.particle = particle;
    return pin;
  }
  void Frames(int count) { loop.Run(count, kFrame); }
  // Needed beside the numeric checks because std::max(best, NaN) keeps best, so a loop looking for
  // an extreme would skip a broken particle.
  bool AllFinite() const {
    for (const glm::vec3& p : rope.Positions())
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
    return true;
  }
};

}  // namespace

TEST_F(RopeTest, RestLengthFollowsTheCursorAndParticlesKeepTheirSpacing) {
  anchor.SetPosition({0, 10, 0});
  robber.SetPosition({0, 6, 0});
  cursor.ChangeLength(4.0f);
  Frames(1);
  struct Case {
    float length;
    int particles;  // ceil(length / 0.25) + 1
  };
  // The lengths go up and down to cover adding and removing particles. 4.1 / 0.25 = 16.4 rounds up
  // to 17 segments, hence 18 particles, the same as for 4.25. At 0.1, one segment with two
  // particles remains.
  const Case cases[] = {{4.0f, 17}, {4.1f, 18}, {4.25f, 18}, {9.0f, 37}, {30.0f, 121}, {6.5f, 27}, {0.1f, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    cursor.ChangeLength(c.length);
    // Checked before the next frame runs: length and particle count must be right as soon as
    // ChangeLength returns.
    EXPECT_FLOAT_EQ(cursor.RestLength(), c.length);
    EXPECT_FLOAT_EQ(rope.RestLength(), c.length);
    EXPECT_EQ(rope.ParticleCount(), c.particles);
    Frames(2);
  }
  // Values that are no length are refused.
  cursor.ChangeLength(-1.0f);
  cursor.ChangeLength(std::nanf(""));
  EXPECT_FLOAT_EQ(rope.RestLength(), 0.1f);
}

TEST_F(RopeTest, HangingRopeSettlesAtItsRestLength) {
  anchor.SetPosition({0, 10, 0});
  bottom.SetEnabled(false);
  cursor.ChangeLength(5.0f);
  // Four seconds for the swinging to die down. With the anchor at y = 10 and 5 of rope, the end
  // should come to rest at y = 5.
  Frames(240);
  EXPECT_NEAR(rope.CurrentLength(), 5.0f, 0.05f);
  const glm::vec3 end = rope.Positions().back();
  EXPECT_NEAR(end.y, 5.0f, 0.1f) << "hangs straight down";
  EXPECT_NEAR(end.x, 0.0f, 1e-3f);
  // Growing from the anchor end pays rope out there: the hanging end goes down smoothly.
  cursor.ChangeLength(6.0f);
  // Taken after the length change, so the loop measures only what single frames do to the end. It
  // has 1 to descend, from 5 to 4, and may cover less than 0.2 of that in one frame.
  float previousY = rope.Positions().back().y;
  float biggestStep = 0.0f;
  for (int i = 0; i < 240; ++i) {
    Frames(1);
    biggestStep = std::max(biggestStep, std::abs(rope.Positions().back().y - previousY));
    previousY = rope.Positions().back().y;
  }
  EXPECT_NEAR(rope.Positions().back().y, 4.0f, 0.1f);
  EXPECT_LT(biggestStep, 0.2f) << "no jumps";
}

TEST_F(RopeTest, PinnedParticlesFollowTheirNodes) {
  anchor.SetPosition({0, 10, 0});
  robber.SetPosition({1, 6, 0});
  cursor.ChangeLength(5.0f);
  Frames(10);
  for (int i = 0; i < 30; ++i) {
    anchor.SetPosition({0.1f * i, 10, 0});
    robber.SetPosition({1, 6.0f - 0.05f * i, 0.02f * i});
    Frames(1);
    // Exact equality, not a tolerance: a pinned particle is put on its node rather than pulled
    // towards it. In the last pass the nodes are about 5.8 apart with a rest length of 5, so the
    // pins must win over the rope's length.
    EXPECT_EQ(rope.Positions().front(), anchor.Position());
    EXPECT_EQ(rope.Positions().back(), robber.Position());
  }
  // An index pin holds a particle in the middle.
  Node& hook = scene.CreateNode("Hook");
  hook.SetPosition({3, 8, 0});
  RopeAttachment& middle = AddPin(hook, RopeParticle::Index);
  // Length 5 gives 21 particles, so indices run from 0 to 20, and index 8 lies 2 along the rope
  // from the anchor.
  middle.index = 8;
  Frames(1);
  EXPECT_EQ(rope.Positions()[8], hook.Position());
}

TEST_F(RopeTest, ReleasedEndFallsAndTheOtherStaysPinned) {
  anchor.SetPosition({0, 10, 0});
  robber.SetPosition({3, 10, 0});
  cursor.ChangeLength(3.0f);
  Frames(5);
  const float before = rope.Positions().back().y;
  bottom.SetEnabled(false);
  Frames(30);
  EXPECT_LT(rope.Positions().back().y, before - 1.0f);
  EXPECT_EQ(rope.Positions().front(), anchor.Position());
  // Switched on again, the end snaps back to its node.
  bottom.SetEnabled(true);
  Frames(1);
  EXPECT_EQ(rope.Positions().back(), robber.Position());
}

TEST_F(RopeTest, RopeOverARoofDrapesWithoutPassingThrough) {
  Node& roof = scene.CreateNode("Roof");
  roof.SetPosition({0, 0, 0});
  auto& box = roof.AddComponent<RopeCollider>();
  box.size = {4, 1, 4};  // top at y = 0.5, edge at x = 2
  anchor.SetPosition({0, 0.6f, 0});
  robber.SetPosition({3, 0.6f, 0});
  cursor.ChangeLength(5.0f);
  Frames(2);
  bottom.SetEnabled(false);  // the free end slides off the edge and hangs down the side

  auto inside = [&](const glm::vec3& p) {
    return std::abs(p.x) < 2.0f - 1e-3f && std::abs(p.y) < 0.5f - 1e-3f && std::abs(p.z) < 2.0f - 1e-3f;
  };
  for (int frame = 0; frame < 300; ++frame) {
    Frames(1);
    const auto positions = rope.Positions();
    for (std::size_t i = 0; i < positions.size(); ++i) {
      ASSERT_FALSE(inside(positions[i])) << "particle " << i << " at frame " << frame;
      if (i > 0) {
        ASSERT_FALSE(inside(0.5f * (positions[i] + positions[i - 1]))) << "segment " << i;
      }
    }
  }
  ASSERT_TRUE(AllFinite());
  const glm::vec3 end = rope.Positions().back();
  EXPECT_LT(end.y, -1.0f) << "hangs below the roof";
  EXPECT_GT(end.x, 2.0f) << "outside the wall";
  EXPECT_LT(end.x, 2.6f) << "down the side, swinging close to the wall";
  int onTop = 0;
  for (const glm::vec3& p : rope.Positions()) onTop += p.y > 0.5f && p.x < 2.0f;
  EXPECT_GE(onTop, 7) << "the part between anchor and edge lies on the roof";
}

// A rope tests only the colliders near it; the others (the floors of a tall building below)
// must change nothing.
TEST_F(RopeTest, CollidersFarFromTheRopeChangeNothing) {
  // Builds the whole setup in the given scene and returns the positions of all particles for all
  // frames, so a difference in a single frame makes the results unequal.
  auto drape = [](Scene& scene, bool tallBuilding, bool nearOnly = true) {
    FrameLoop loop(scene);
    scene.CreateNode("Roof").AddComponent<RopeCollider>().size = {4, 1, 4};
    if (tallBuilding)
      for (int floor = 0; floor < 120; ++floor) {
        Node& ledge = scene.CreateNode("Ledge");
        // The highest ledge is centred at y = -10, while 6 of rope hanging from y = 0.6 ends near
        // -5.4, so the rope cannot touch one.
        ledge.SetPosition({2.2f, -10.0f - 3.0f * floor, 0.0f});
        ledge.SetEulerAngles({0.0f, 15.0f * floor, 0.0f});
        ledge.AddComponent<RopeCollider>().size = {0.5f, 0.3f, 4.0f};
      }
    Node& anchor = scene.CreateNode("Anchor");
    anchor.SetPosition({0, 0.6f, 0});
    Node& ropeNode = scene.CreateNode("Rope");
    Rope& rope = ropeNode.AddComponent<Rope>();
    rope.nearCollidersOnly = nearOnly;
    auto& pin = ropeNode.AddComponent<RopeAttachment>();
    pin.SetTarget(&anchor);
    pin.particle = RopeParticle::First;
    ropeNode.AddComponent<RopeCursor>().ChangeLength(6.0f);
    std::vector<glm::vec3> path;
    for (int frame = 0; frame < 240; ++frame) {
      anchor.SetPosition({1.5f * std::sin(frame * 0.05f), 0.6f, 0.3f * std::cos(frame * 0.07f)});
      // Every 50th frame, the first included, lasts 0.1 s instead of 1/60 s, so the choice of near
      // colliders is also tested with long steps.
      loop.Step(frame % 50 == 0 ? 0.1f : kFrame);
      path.insert(path.end(), rope.Positions().begin(), rope.Positions().end());
    }
    return path;
  };
  // One scene per run, since drape leaves its nodes behind in the scene it was given.
  Scene alone, amongMany, everyTested;
  const std::vector<glm::vec3> expected = drape(alone, false);
  EXPECT_EQ(drape(amongMany, true), expected);
  EXPECT_EQ(drape(everyTested, true, false), expected);
}

// A push can carry a particle out of the region the near colliders were chosen for, into
// one that was not near: it must meet that one in the same pass, as if every collider were
// tested.
TEST_F(RopeTest, APushIntoAColliderThatWasNotNearMeetsItAsIfAllWereTested) {
  auto run = [](bool nearOnly) {
    Scene scene;
    FrameLoop loop(scene);
    Node& anchor = scene.CreateNode("Anchor");
    Node& ropeNode = scene.CreateNode("Rope");
    Rope& rope = ropeNode.AddComponent<Rope>();
    rope.nearCollidersOnly = nearOnly;
    auto& pin = ropeNode.AddComponent<RopeAttachment>();
    pin.SetTarget(&anchor);
    pin.particle = RopeParticle::First;
    ropeNode.AddComponent<RopeCursor>().ChangeLength(4.0f);
    loop.Run(120, kFrame);  // hangs straight down along x = 0
    // Added only once the rope hangs still, so that it suddenly finds itself inside. This box
    // spans x from -0.6 to 2.4 and y from -4.5 to -1.5, which makes its left face the nearest way
    // out for particles at x = 0.
    Node& deep = scene.CreateNode("Deep");
    deep.SetPosition({0.9f, -3.0f, 0.0f});
    deep.AddComponent<RopeCollider>().size = {3, 3, 3};  // pushes particles 0.63 m to -x...
    // Spans x from -1.5 to -0.56, so a particle pushed to about -0.63 lands inside it.
    Node& beside = scene.CreateNode("Beside");
    beside.SetPosition({-1.03f, -3.0f, 0.0f});
    beside.AddComponent<RopeCollider>().size = {0.94f, 3, 3};  // ...into this one, 0.53 m from the rope
    loop.Run(1, kFrame);
    return std::vector<glm::vec3>(rope.Positions().begin(), rope.Positions().end());
  };
  const std::vector<glm::vec3> reference = run(false);
  EXPECT_EQ(run(true), reference);
  int pushedFar = 0;
  for (const glm::vec3& p : reference) pushedFar += p.x < -0.55f;
  EXPECT_GE(pushedFar, 4) << "the case shows nothing unless particles land beside";
}

TEST_F(RopeTest, FastRopeDoesNotTunnelThroughAThinPlank) {
  Node& plank = scene.CreateNode("Plank");
  plank.SetPosition({1, 0, 0});
  auto& box = plank.AddComponent<RopeCollider>();
  box.size = {6, 0.05f, 6};
  anchor.SetPosition({0, 30, 0});
  robber.SetPosition({2, 30, 0});
  cursor.ChangeLength(2.0f);
  Frames(1);
  top.SetEnabled(false);
  bottom.SetEnabled(false);
  // Well above the speed reached in the fall, so the limit does not slow the rope before it hits
  // the plank.
  rope.maxSpeed = 100.0f;
  Frames(180);  // about 24 m/s at impact: 0.2 m per substep, four times the plank
  // y = 0 is the middle of the plank, whose top is at 0.025; a particle below it has gone through.
  for (const glm::vec3& p : rope.Positions()) EXPECT_GT(p.y, 0.0f);
}

TEST_F(RopeTest, LongRopeStaysStableThroughLargeLengthChanges) {
  anchor.SetPosition({0, 60, 0});
  robber.SetPosition({0, 55, 0});
  cursor.ChangeLength(6.5f);
  Frames(10);
  const float lengths[] = {40.0f, 2.0f, 60.0f, 7.0f, 25.0f, 0.5f, 50.0f};
  // The robber moves away all the while, so the short lengths leave the rope far too short for its
  // pins: at 0.5 they are more than 15 apart. The rope must stretch without blowing up.
  for (float length : lengths) {
    cursor.ChangeLength(length);
    for (int i = 0; i < 45; ++i) {
      robber.SetPosition(robber.Position() + glm::vec3(0.02f, -0.05f, 0));
      Frames(1);
      ASSERT_TRUE(AllFinite()) << "length " << length;
      // The bound only catches an explosion: it is 35 from the anchor for length 0.5 and 90 for
      // length 60.
      for (const glm::vec3& p : rope.Positions())
        ASSERT_LT(glm::distance(p, anchor.Position()), std::max(length, 5.0f) + 30.0f) << "length " << length;
    }
  }
  // Settled, the rope is no longer than its rest length allows.
  robber.SetPosition({0, 40, 0});
  // The pins are now 20 apart, so 25 of rope has slack and nothing forces it to stretch.
  cursor.ChangeLength(25.0f);
  Frames(300);
  EXPECT_LT(rope.CurrentLength(), 25.0f * 1.02f);
  EXPECT_TRUE(AllFinite());
}

// Whoever draws the rope copies it when told it has been simulated: by then the pinned end
// sits on where its node is this frame (a copy taken before the solve showed the last one).
TEST_F(RopeTest, OnSimulatedComesOncePerSolvedFrameWithTheEndsOnTheirNodesOfThatFrame) {
  anchor.SetPosition({0, 10, 0});
  robber.SetPosition({0, 7, 0});
  cursor.ChangeLength(3.0f);
  Frames(2);
  int raised = 0;
  glm::vec3 endSeen{0.0f};
  rope.OnSimulated.Subscribe([&] {
    ++raised;
    endSeen = rope.Positions().back();
  });
  for (int i = 1; i <= 5; ++i) {
    robber.SetPosition({0.2f * static_cast<float>(i), 7.0f - 0.3f * static_cast<float>(i), 0});
    Frames(1);
    EXPECT_EQ(raised, i);
    EXPECT_EQ(endSeen, robber.Position());
  }
  scene.GetOrAddSystem<RopeSystem>().Simulate(0.0f);  // paused game time: nothing solved
  EXPECT_EQ(raised, 5);
}

TEST_F(RopeTest, LargeFramesAreSubsteppedAndAPausedFrameHoldsStill) {
  anchor.SetPosition({0, 10, 0});
  bottom.SetEnabled(false);
  cursor.ChangeLength(5.0f);
  loop.Run(20, 1.0f / 3.0f);  // the longest frame the loop allows
  EXPECT_TRUE(AllFinite());
  EXPECT_NEAR(rope.CurrentLength(), 5.0f, 0.25f);
  const std::vector<glm::vec3> before(rope.Positions().begin(), rope.Positions().end());
  // Calls the system directly with zero time, as a paused frame would; the positions must stay
  // exactly as they were.
  scene.GetOrAddSystem<RopeSystem>().Simulate(0.0f);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), rope.Positions().begin()));
}

TEST_F(RopeTest, SteadyFramesAllocateNothing) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the allocation counter is compiled out under ASan";
#else
  Node& roof = scene.CreateNode("Roof");
  roof.AddComponent<RopeCollider>().size = {4, 1, 4};
  anchor.SetPosition({0, 0.6f, 0});
  robber.SetPosition({3, -5, 0});
  cursor.ChangeLength(20.0f);
  // Lets the buffers reach their working size before counting starts.
  Frames(5);
  ::Test::AllocationCounter counter;
  for (int i = 0; i < 120; ++i) {
    robber.SetPosition(robber.Position() - glm::vec3(0, 0.05f, 0));
    // Adds 1 in total over the 120 frames, from 20 to 21, so the rope gains about four particles
    // and that must not allocate either.
    cursor.ChangeLength(cursor.RestLength() + 0.05f / 6.0f);  // the descent grows the rope
    Frames(1);
  }
  EXPECT_EQ(counter.Count(), 0u);
#endif
}

TEST_F(RopeTest, FallingRopeCatchesOnAPlankNarrowerThanItsSpacing) {
  Node& plank = scene.CreateNode("Plank");
  // The plank covers x from 1.085 to 1.165, while the nearest particles fall at 1.0 and 1.25. Only
  // a collision test on the segment between them can catch the rope.
  plank.SetPosition({1.125f, 0, 0});  // between two particles of a rope laid along x
  auto& box = plank.AddComponent<RopeCollider>();
  box.size = {0.08f, 0.05f, 6};
  anchor.SetPosition({0, 3, 0});
  robber.SetPosition({2, 3, 0});
  cursor.ChangeLength(2.0f);
  Frames(1);
  top.SetEnabled(false);
  bottom.SetEnabled(false);
  Frames(600);
  // Draped over the plank: both halves hang down on either side, none fell through.
  ASSERT_TRUE(AllFinite());
  float highest = -1e9f;
  for (const glm::vec3& p : rope.Positions()) highest = std::max(highest, p.y);
  EXPECT_GT(highest, -0.2f) << "held by the plank";
  EXPECT_LT(rope.Positions().front().y, -0.5f);
  EXPECT_LT(rope.Positions().back().y, -0.5f);
}

TEST_F(RopeTest, RopeStretchedBetweenPinsLiesStraightAndStill) {
  // The robber goes down faster than the rope grows: the rope runs taut between its pins.
  anchor.SetPosition({0, 10, 0});
  robber.SetPosition({0, 6, 0});
  cursor.ChangeLength(7.0f);
  Frames(30);
  for (int i = 0; i < 120; ++i) {
    // After 120 frames the robber is at y = -18, 28 below the anchor, with only 7 of rope: it is
    // stretched to four times its rest length.
    robber.SetPosition(robber.Position() - glm::vec3(0, 0.2f, 0));
    Frames(1);
  }
  Frames(60);
  std::vector<glm::vec3> before(rope.Positions().begin(), rope.Positions().end());
  Frames(1);
  float drift = 0.0f, offLine = 0.0f;
  for (std::size_t i = 0; i < before.size(); ++i) {
    drift = std::max(drift, glm::distance(before[i], rope.Positions()[i]));
    // Both pins lie on the line x = z = 0, so the distance from it is how far a particle strays
    // sideways.
    offLine = std::max(offLine, std::hypot(rope.Positions()[i].x, rope.Positions()[i].z));
  }
  EXPECT_LT(drift, 0.01f) << "no jitter";
  EXPECT_LT(offLine, 0.01f) << "straight between anchor and robber";
  for (std::size_t i = 1; i < before.size(); ++i)
    EXPECT_LT(rope.Positions()[i].y, rope.Positions()[i - 1].y) << "in order, no folds";
}

// Past its particle limit a rope coarsens (spacing doubled, every other particle dropped)
// and refines again once short, at either cursor end; either way its particles stay on the
// line they drew, so nothing jumps on screen.
TEST_F(RopeTest, LongRopeCoarsensWithinItsParticleLimitWithoutJumps) {
  auto distanceToLine = [](const std::vector<glm::vec3>& line, const glm::vec3& p) {
    float nearest = glm::distance(line.front(), p);
    for (std::size_t i = 1; i < line.size(); ++i) {
      const glm::vec3 d = line[i] - line[i - 1];
      const float t = glm::clamp(glm::dot(p - line[i - 1], d) / std::max(glm::dot(d, d), 1e-12f), 0.0f, 1.0f);
      nearest = std::min(nearest, glm::distance(line[i - 1] + d * t, p));
    }
    return nearest;
  };
  for (RopeEnd end : {RopeEnd::End, RopeEnd::Start}) {
    SCOPED_TRACE(end == RopeEnd::End ? "end" : "start");
    Scene scene;
    FrameLoop loop(scene);
    Node& anchor = scene.CreateNode("Anchor");
    anchor.SetPosition({0, 100, 0});
    Node& robber = scene.CreateNode("Robber");
    robber.SetPosition({0.5f, 98, 0});
    Node& ropeNode = scene.CreateNode("Rope");
    Rope& rope = ropeNode.AddComponent<Rope>();
    rope.maxParticles = 20;
    RopeCursor& cursor = ropeNode.AddComponent<RopeCursor>();
    cursor.end = end;
    for (auto [target, particle] : {std::pair{&anchor, RopeParticle::First}, {&robber, RopeParticle::Last}}) {
      auto& pin = ropeNode.AddComponent<RopeAttachment>();
      pin.SetTarget(target);
      pin.particle = particle;
    }
    cursor.ChangeLength(3.0f);
    loop.Run(5, kFrame);
    struct Case {
      float length;
      float spacing;  // 0.25 doubled until the rope fits in 20 particles
      int particles;  // ceil(length / spacing) + 1
    };
    // Up by small and large steps, then down past the refining threshold (half the limit).
    const Case cases[] = {{4.7f, 0.25f, 20}, {4.8f, 0.5f, 11}, {9.4f, 0.5f, 20}, {40.0f, 4.0f, 11},
                          {20.0f, 4.0f, 6},  {9.0f, 2.0f, 6},  {4.6f, 1.0f, 6},  {2.2f, 0.5f, 6},
                          {1.1f, 0.25f, 6},  {3.0f, 0.25f, 13}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.length);
      // The robber keeps the rope nearly taut, along one line.
      robber.SetPosition(anchor.Position() + glm::normalize(glm::vec3(0.3f, -1, 0)) * (0.98f * c.length));
      loop.Run(120, kFrame);
      const std::vector<glm::vec3> before(rope.Positions().begin(), rope.Positions().end());
      cursor.ChangeLength(c.length);
      EXPECT_FLOAT_EQ(rope.CurrentSpacing(), c.spacing);
      EXPECT_EQ(rope.ParticleCount(), c.particles);
      EXPECT_FLOAT_EQ(rope.RestLength(), c.length);
      const std::vector<glm::vec3> after(rope.Positions().begin(), rope.Positions().end());
      EXPECT_EQ(after.front(), before.front());
      EXPECT_EQ(after.back(), before.back());
      for (std::size_t i = 0; i < after.size(); ++i) EXPECT_LT(distanceToLine(before, after[i]), 1e-4f) << i;
      loop.Run(120, kFrame);
      for (const glm::vec3& p : rope.Positions()) ASSERT_TRUE(std::isfinite(p.x + p.y + p.z));
      EXPECT_EQ(rope.ParticleCount(), c.particles);
      EXPECT_LT(rope.CurrentLength(), c.length * 1.02f) << "holds its rest length at any spacing";
      EXPECT_EQ(rope.Positions().front(), anchor.Position());
      EXPECT_EQ(rope.Positions().back(), robber.Position());
    }
  }
}
