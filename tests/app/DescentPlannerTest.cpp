// The level bot's planner on facades built by hand: it keeps clear of what stops or catches the
// robber, times its way past a sweeping searchlight, takes loot and kicks only where that is
// safe, and leaves its room to spare when only a tight way down is left.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "app/bot/DescentPlanner.h"
#include "app/bot/FacadeWorld.h"

using App::Bot::Beam;
using App::Bot::BotSkill;
using App::Bot::BoxHazard;
using App::Bot::DescentPlanner;
using App::Bot::FacadeBox;
using App::Bot::FacadeWorld;
using App::Bot::Goal;
using App::Bot::HazardKind;
using App::Bot::Plan;
using App::Bot::PlanOutcome;

namespace {

FacadeBox Box(float x0, float x1, float y0, float y1) { return {{x0, y0}, {x1, y1}}; }

// A searchlight hovering far enough in front of the facade that its swing crosses the whole
// width at the robber's depth, at height `y`.
Beam WideBeam(float y, float phase) {
  Beam beam;
  beam.origin = {0.0f, y, -7.0f};
  beam.pitch = 0.0f;
  beam.minYaw = -28.0f;
  beam.maxYaw = 28.0f;
  beam.legDuration = 1.6f;
  beam.phaseKnown = true;
  beam.phase = phase;
  return beam;
}

struct DescentPlannerTest : testing::Test {
  FacadeWorld world;
  DescentPlanner planner;
  BotSkill careful = BotSkill::Careful();

  DescentPlannerTest() {
    world.robber = {0.0f, 20.0f, -0.5f};
    world.finishY = 1.0f;
  }

  PlanOutcome Outcome(const Plan& plan, float margin = 0.0f) {
    return planner.Evaluate(world, plan, margin, careful, plan.targetX);
  }

  // Plays the bot's loop on the planner's own model: a look every reaction time, the plan
  // carried out in between, the searchlights moving on. Returns whether the robber got below
  // `belowY` untouched; `touched` names what caught him otherwise.
  bool PlayDown(float belowY, float seconds, HazardKind* touched = nullptr) {
    constexpr float dt = 1.0f / 60.0f;
    Plan plan;
    float sincePlan = 1e9f;
    float planTime = 0.0f;
    for (float t = 0.0f; t < seconds; t += dt) {
      if (sincePlan >= careful.reactionTime) {
        plan = planner.Choose(world, careful, plan.targetX);
        sincePlan = 0.0f;
        planTime = 0.0f;
      }
      if (plan.Holds(planTime)) {
        world.robber.y -= world.moves.downSpeed * dt;
        const float step = world.moves.widthSpeed * dt;
        const float dx = plan.targetX - world.robber.x;
        world.robber.x += std::abs(dx) <= step ? dx : (dx > 0 ? step : -step);
      }
      sincePlan += dt;
      planTime += dt;
      for (Beam& beam : world.beams) beam.phase += dt;
      const FacadeBox body = world.BodyAt({world.robber.x, world.robber.y});
      for (const BoxHazard& hazard : world.hazards)
        if (hazard.box.Overlaps(body)) {
          if (touched) *touched = hazard.kind;
          return false;
        }
      for (const Beam& beam : world.beams)
        if (App::Bot::Distance(beam.SegmentAt(beam.YawAt(0.0f), world.moves.zNear, world.moves.zFar), body) <
            beam.radius) {
          if (touched) *touched = HazardKind::Helicopter;
          return false;
        }
      if (world.robber.y < belowY) return true;
    }
    return false;
  }
};

}  // namespace

TEST_F(DescentPlannerTest, AnOpenFacadeIsDescendedWithoutLettingGo) {
  const Plan plan = planner.Choose(world, careful, 0.0f);
  EXPECT_EQ(plan.wait, 0.0f);
  const PlanOutcome& outcome = planner.LastOutcome();
  EXPECT_TRUE(outcome.safe);
  EXPECT_NEAR(outcome.descent, world.moves.downSpeed * careful.lookahead, 0.1f);
}

TEST_F(DescentPlannerTest, SteersAroundAirConditionersIntoTheGapTheyLeave) {
  struct Case {
    const char* what;
    std::vector<FacadeBox> boxes;
    float gapMin, gapMax;  // where the robber's feet must pass
  };
  const Case cases[] = {
      {"one right below", {Box(-0.5f, 0.5f, 17.0f, 17.6f)}, 0.8f, 2.2f},
      {"the middle and the right",
       {Box(-0.5f, 0.5f, 17.0f, 17.6f), Box(1.5f, 2.5f, 17.0f, 17.6f)},
       -2.2f,
       -0.8f},
      {"both sides", {Box(-2.5f, -1.5f, 17.0f, 17.6f), Box(1.5f, 2.5f, 17.0f, 17.6f)}, -1.2f, 1.2f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    world.robber = {c.gapMin < 0.0f && c.gapMax < 0.0f ? 1.0f : 0.0f, 20.0f, -0.5f};
    world.hazards.clear();
    for (const FacadeBox& box : c.boxes) world.hazards.push_back({box, HazardKind::Conditioner});
    HazardKind touched{};
    EXPECT_TRUE(PlayDown(15.0f, 10.0f, &touched)) << "stopped by " << App::Bot::HazardName(touched);
  }
}

TEST_F(DescentPlannerTest, TimesItsWayPastASweepingSearchlight) {
  // The beam crosses the whole width: there is no side to pass on, only a moment.
  for (float phase : {0.0f, 0.8f, 1.6f, 2.4f}) {
    SCOPED_TRACE(phase);
    world.robber = {0.0f, 20.0f, -0.5f};
    world.beams = {WideBeam(15.0f, phase)};
    HazardKind touched{};
    EXPECT_TRUE(PlayDown(12.5f, 30.0f, &touched)) << "stopped by " << App::Bot::HazardName(touched);
  }
  // Going straight on at a bad moment would have been caught: the wait was needed.
  world.robber = {0.0f, 16.5f, -0.5f};
  world.beams = {WideBeam(15.0f, 0.0f)};
  bool anyStraightCaught = false;
  for (float phase = 0.0f; phase < 3.2f; phase += 0.2f) {
    world.beams[0].phase = phase;
    anyStraightCaught |= !Outcome({0.0f, 0.0f, 0.0f}).safe;
  }
  EXPECT_TRUE(anyStraightCaught);
}

TEST_F(DescentPlannerTest, UnseenSearchlightPhaseCountsAsTheWholeSwing) {
  world.beams = {WideBeam(17.0f, 0.0f)};
  world.beams[0].phaseKnown = false;
  for (float x : {-2.0f, 0.0f, 2.0f}) EXPECT_FALSE(Outcome({0.0f, 0.0f, x}).safe) << x;
}

TEST_F(DescentPlannerTest, TakesLootOnlyWhereThePickIsSafe) {
  const Goal loot{
      Goal::Kind::Loot, Box(-0.3f, 0.3f, 17.0f, 17.8f), Box(-0.3f, 0.3f, 17.0f, 17.8f), {0.0f, 17.0f}};
  world.robber = {1.5f, 20.0f, -0.5f};
  world.goals = {loot};
  EXPECT_EQ(Outcome(planner.Choose(world, careful, 1.5f)).loot, 1);

  // A helicopter hovers in front of the loot, its light sweeping out from right there:
  // hanging at the loot for the pick would be caught, whenever it is tried.
  Beam close = WideBeam(17.8f, 0.0f);
  close.origin.z = -0.9f;
  close.pitch = 12.0f;
  world.beams = {close};
  for (float phase = 0.0f; phase < 3.2f; phase += 0.4f) {
    world.beams[0].phase = phase;
    planner.Choose(world, careful, 1.5f);
    EXPECT_EQ(planner.LastOutcome().loot, 0) << phase;
  }
}

TEST_F(DescentPlannerTest, KicksAnOfficerUnlessTheBoostLandsInTrouble) {
  const Goal kick{Goal::Kind::Kick, Box(-2.2f, -1.6f, 18.0f, 18.6f), Box(-2.5f, -1.3f, 17.8f, 18.8f), {}};
  world.robber = {-1.0f, 20.0f, -0.5f};
  world.goals = {kick};
  planner.Choose(world, careful, -1.0f);
  EXPECT_EQ(planner.LastOutcome().kicks, 1);

  // Where the boost ends (7.5 below the kick, not steerable) an air conditioner waits.
  world.hazards = {{Box(-2.5f, -1.5f, 9.0f, 10.6f), HazardKind::Conditioner}};
  const Plan plan = planner.Choose(world, careful, -1.0f);
  EXPECT_EQ(planner.LastOutcome().kicks, 0);
  EXPECT_TRUE(planner.LastOutcome().safe);
  EXPECT_GT(plan.targetX, -1.0f);
}

// An officer still behind his window may lean out into a robber passing by and be kicked, or
// may not: a way past him must be safe both ways, boost or none.
TEST_F(DescentPlannerTest, AWayPastAnOfficerWhoMayBeKickedMustBeSafeEitherWay) {
  world.robber = {-1.9f, 20.0f, -0.5f};
  world.sleepingKicks = {Box(-2.6f, -1.2f, 17.6f, 18.8f)};
  // Where a boost from there would land, an air conditioner.
  world.hazards = {{Box(-2.5f, -1.5f, 9.0f, 10.6f), HazardKind::Conditioner}};
  EXPECT_FALSE(Outcome({0.0f, 0.0f, -1.9f}).safe);
  const Plan plan = planner.Choose(world, careful, -1.9f);
  EXPECT_TRUE(planner.LastOutcome().safe);
  EXPECT_TRUE(Outcome(plan).safe);
  // Without the air conditioner, passing him is fine whichever way it goes.
  world.hazards.clear();
  EXPECT_TRUE(Outcome({0.0f, 0.0f, -1.9f}).safe);
}

TEST_F(DescentPlannerTest, LeavesItsRoomToSpareWhenOnlyATightWayIsLeft) {
  // A gap 0.1 wider than the robber: no way down with the careful margin, one without it.
  const float half = world.moves.halfWidth + 0.05f;
  world.hazards = {{Box(-3.0f, -half, 17.0f, 17.6f), HazardKind::Conditioner},
                   {Box(half, 3.0f, 17.0f, 17.6f), HazardKind::Conditioner}};
  EXPECT_FALSE(Outcome({0.0f, 0.0f, 0.0f}, careful.margin).safe);
  const Plan plan = planner.Choose(world, careful, 0.0f);
  EXPECT_TRUE(planner.LastOutcome().safe);
  EXPECT_EQ(plan.wait, 0.0f);
  EXPECT_NEAR(plan.targetX, 0.0f, 0.05f);
}

TEST_F(DescentPlannerTest, AnImpatientBotStopsWaiting) {
  world.beams = {WideBeam(17.5f, 0.0f)};
  world.beams[0].phaseKnown = false;  // as good as a wall
  EXPECT_GT(planner.Choose(world, careful, 0.0f).wait, 0.0f);
  EXPECT_EQ(planner.Choose(world, careful, 0.0f, /*mustDescend=*/true).wait, 0.0f);
}

TEST(FacadeWorld, SegmentToBoxDistance) {
  const FacadeBox box = Box(0.0f, 1.0f, 0.0f, 1.0f);
  struct Case {
    App::Bot::FacadeSegment segment;
    float distance;
  };
  const Case cases[] = {
      {{{-1.0f, 0.5f}, {2.0f, 0.5f}}, 0.0f},            // through it
      {{{-1.0f, 2.0f}, {2.0f, 2.0f}}, 1.0f},            // above it
      {{{2.0f, 2.0f}, {3.0f, 3.0f}}, std::sqrt(2.0f)},  // off a corner
      {{{0.5f, 0.5f}, {0.5f, 0.5f}}, 0.0f},             // a point inside
  };
  for (const Case& c : cases) EXPECT_NEAR(App::Bot::Distance(c.segment, box), c.distance, 1e-5f);
}

TEST(FacadeWorld, SearchlightSwingsBackAndForthBetweenItsEnds) {
  Beam beam = WideBeam(10.0f, 0.0f);
  EXPECT_NEAR(beam.YawAt(0.0f), beam.minYaw, 1e-3f);
  EXPECT_NEAR(beam.YawAt(beam.legDuration), beam.maxYaw, 1e-3f);
  EXPECT_NEAR(beam.YawAt(2.0f * beam.legDuration), beam.minYaw, 1e-3f);
  EXPECT_NEAR(beam.YawAt(0.5f * beam.legDuration), 0.0f, 1e-3f);
  EXPECT_NEAR(beam.YawAt(0.25f * beam.legDuration), beam.YawAt(1.75f * beam.legDuration), 1e-3f);
  // Straight ahead, the beam crosses the robber's depths at the light's own x and height.
  const auto segment = beam.SegmentAt(0.0f, -1.4f, 0.05f);
  EXPECT_NEAR(segment.a.x, 0.0f, 1e-4f);
  EXPECT_NEAR(segment.b.y, 10.0f, 1e-4f);
  // Turned, it crosses further to the side: +yaw turns +z towards +x.
  EXPECT_GT(beam.SegmentAt(20.0f, -1.4f, 0.05f).a.x, 1.0f);
}

TEST(BotSkill, ParsesNamedSkillsAndNumbers) {
  BotSkill skill;
  std::string error;
  ASSERT_TRUE(BotSkill::Parse("careless", skill, error));
  EXPECT_EQ(skill.name, "careless");
  EXPECT_GT(skill.reactionTime, BotSkill::Careful().reactionTime);
  ASSERT_TRUE(BotSkill::Parse("0.25,0.4", skill, error));
  EXPECT_FLOAT_EQ(skill.reactionTime, 0.25f);
  EXPECT_FLOAT_EQ(skill.aimNoise, 0.4f);
  for (const char* bad : {"", "sloppy", "0.25", "0.25,", "x,0.1", "0,0.1", "0.2,-1", "0.2,0.1,3"}) {
    error.clear();
    EXPECT_FALSE(BotSkill::Parse(bad, skill, error)) << bad;
    EXPECT_NE(error.find("--bot-skill"), std::string::npos) << bad;
  }
}

namespace {

void ExpectSameOutcome(const PlanOutcome& a, const PlanOutcome& b) {
  EXPECT_EQ(a.safe, b.safe);
  EXPECT_EQ(a.failTime, b.failTime);
  EXPECT_EQ(a.lateTrouble, b.lateTrouble);
  EXPECT_EQ(a.failedOn, b.failedOn);
  EXPECT_EQ(a.descent, b.descent);
  EXPECT_EQ(a.finishes, b.finishes);
  EXPECT_EQ(a.loot, b.loot);
  EXPECT_EQ(a.kicks, b.kicks);
  EXPECT_EQ(a.score, b.score);
}

void ExpectSamePlan(const Plan& a, const Plan& b) {
  EXPECT_EQ(a.holdFirst, b.holdFirst);
  EXPECT_EQ(a.wait, b.wait);
  EXPECT_EQ(a.targetX, b.targetX);
}

}  // namespace

// One planner kept from look to look, as the bot keeps it, chooses exactly as a new one would:
// whatever it worked out for one look (which hazards the drop's heights reach at each step)
// is never taken for the next. Each change leaves the heights of the plain drop as they were,
// so a look that kept the last one's would miss it; most of them change the plan too.
TEST_F(DescentPlannerTest, APlannerKeptFromLookToLookChoosesAsANewOne) {
  world.robber = {0.0f, 20.0f, -0.5f};
  world.hazards = {{Box(-0.6f, 0.6f, 15.0f, 15.6f), HazardKind::Conditioner}};
  struct Case {
    const char* what;
    std::function<void(FacadeWorld&, BotSkill&)> change;
    bool planChanges;
  };
  const Case cases[] = {
      {"nothing", [](FacadeWorld&, BotSkill&) {}, false},
      {"an air conditioner moved up into the way",
       [](FacadeWorld& w, BotSkill&) {
         w.hazards.push_back({Box(-2.5f, 2.5f, 18.5f, 19.0f), HazardKind::Conditioner});
       },
       true},
      {"it moved aside again",
       [](FacadeWorld& w, BotSkill&) { w.hazards.back().box = Box(-2.5f, -2.4f, 18.5f, 19.0f); }, true},
      {"an officer's spot lit where he was heading",
       [](FacadeWorld& w, BotSkill&) {
         w.hazards.push_back({Box(-2.5f, -1.2f, 16.2f, 16.9f), HazardKind::Police});
       },
       true},
      {"loot on the free side",
       [](FacadeWorld& w, BotSkill&) {
         w.goals.push_back(
             {Goal::Kind::Loot, Box(1.6f, 2.2f, 17.0f, 17.8f), Box(1.6f, 2.2f, 17.0f, 17.8f), {1.9f, 17.0f}});
       },
       true},
      {"a searchlight sweeping in front",
       [](FacadeWorld& w, BotSkill&) { w.beams = {WideBeam(17.0f, 0.4f)}; }, true},
      {"the searchlight further in its swing", [](FacadeWorld& w, BotSkill&) { w.beams[0].phase = 1.9f; },
       true},
      {"a careless player (no room kept, a shorter look; the same way suits him)",
       [](FacadeWorld&, BotSkill& s) { s = BotSkill::Careless(); }, false},
      {"the robber lower, past it all (he keeps his aim)",
       [](FacadeWorld& w, BotSkill&) {
         w.robber.y = 12.0f;
         w.robber.x = 1.0f;
       },
       false},
  };
  DescentPlanner kept;
  BotSkill skill = careful;
  Plan previous = kept.Choose(world, skill, 0.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change(world, skill);
    const Plan plan = kept.Choose(world, skill, previous.targetX);
    DescentPlanner fresh;
    ExpectSamePlan(plan, fresh.Choose(world, skill, previous.targetX));
    ExpectSameOutcome(kept.LastOutcome(), fresh.LastOutcome());
    const bool changed = plan.targetX != previous.targetX || plan.wait != previous.wait ||
                         plan.holdFirst != previous.holdFirst;
    EXPECT_EQ(changed, c.planChanges);
    previous = plan;
  }
}

// Within one look every plan is played against what the plans before it worked out; the plan
// chosen still plays out as it does on its own, and a safe way is found in each. The situations
// make plans part ways in height (a pick, a kick's boost, waits) and the search run a second
// time without room to spare.
TEST_F(DescentPlannerTest, TheChosenPlanPlaysOutAsItDoesOnItsOwn) {
  struct Case {
    const char* what;
    std::function<void(FacadeWorld&)> build;
  };
  const float half = world.moves.halfWidth + 0.05f;
  const Case cases[] = {
      {"loot on the way, an air conditioner beside it",
       [](FacadeWorld& w) {
         w.goals = {
             {Goal::Kind::Loot,
              Box(-0.3f, 0.3f, 17.0f, 17.8f),
              Box(-0.3f, 0.3f, 17.0f, 17.8f),
              {0.0f, 17.0f}},
             {Goal::Kind::Loot, Box(1.2f, 1.8f, 18.0f, 18.8f), Box(1.2f, 1.8f, 18.0f, 18.8f), {1.5f, 18.0f}}};
         w.hazards = {{Box(-2.5f, -0.9f, 15.5f, 16.1f), HazardKind::Conditioner}};
       }},
      {"an officer to kick, one who may lean out, trouble where the boosts land",
       [](FacadeWorld& w) {
         w.goals = {{Goal::Kind::Kick, Box(-2.2f, -1.6f, 18.0f, 18.6f), Box(-2.5f, -1.3f, 17.8f, 18.8f), {}}};
         w.sleepingKicks = {Box(1.2f, 2.6f, 17.6f, 18.8f)};
         w.hazards = {{Box(-2.5f, -1.5f, 9.0f, 10.6f), HazardKind::Conditioner},
                      {Box(1.0f, 2.5f, 8.0f, 9.0f), HazardKind::Police}};
       }},
      {"a sweeping searchlight to wait out",
       [](FacadeWorld& w) {
         w.robber.y = 16.5f;
         w.beams = {WideBeam(15.0f, 0.0f)};
       }},
      {"a searchlight not seen moving yet",
       [](FacadeWorld& w) {
         w.beams = {WideBeam(17.5f, 0.0f)};
         w.beams[0].phaseKnown = false;
       }},
      {"only a tight gap",
       [half](FacadeWorld& w) {
         w.hazards = {{Box(-3.0f, -half, 17.0f, 17.6f), HazardKind::Conditioner},
                      {Box(half, 3.0f, 17.0f, 17.6f), HazardKind::Conditioner}};
       }},
      // Every plan is within the room kept of it from the first step, none touches it: the
      // search without room must not see what the one with room saw.
      {"an officer's spot right over his head",
       [](FacadeWorld& w) {
         w.hazards = {{Box(-3.0f, 3.0f, w.robber.y + w.moves.height, 25.0f), HazardKind::Police}};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    world = FacadeWorld{};
    world.robber = {0.0f, 20.0f, -0.5f};
    world.finishY = 1.0f;
    c.build(world);
    const Plan plan = planner.Choose(world, careful, 0.0f);
    const PlanOutcome chosen = planner.LastOutcome();
    // Chosen with the room the skill keeps, or without it when only that left a way.
    DescentPlanner alone;
    PlanOutcome played = alone.Evaluate(world, plan, careful.margin, careful, 0.0f);
    if (played.score != chosen.score) played = alone.Evaluate(world, plan, 0.0f, careful, 0.0f);
    ExpectSameOutcome(chosen, played);
    EXPECT_TRUE(chosen.safe);
  }
}
