// The level bot's planner in the situations shipped levels put it in: the bot plays, and at
// every reaction time what it last saw is planned again, by a planner kept from look to look
// (as the bot keeps its own) and by a new one, which must choose exactly alike; the plan chosen
// must play out as it does on its own. Levels with searchlights to wait out, officers to kick
// and loot to pick, careful and careless.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/Session.h"
#include "app/bot/DescentPlanner.h"
#include "app/bot/LevelBot.h"
#include "engine/core/Log.h"

namespace fs = std::filesystem;
using App::Bot::BotSkill;
using App::Bot::DescentPlanner;
using App::Bot::FacadeWorld;
using App::Bot::Plan;
using App::Bot::PlanOutcome;

namespace {

// Whether the two choices are the same to the last bit.
bool SameChoice(const Plan& a, const PlanOutcome& oa, const Plan& b, const PlanOutcome& ob) {
  return a.holdFirst == b.holdFirst && a.wait == b.wait && a.targetX == b.targetX && oa.safe == ob.safe &&
         oa.failTime == ob.failTime && oa.lateTrouble == ob.lateTrouble && oa.failedOn == ob.failedOn &&
         oa.descent == ob.descent && oa.finishes == ob.finishes && oa.loot == ob.loot &&
         oa.kicks == ob.kicks && oa.score == ob.score;
}

}  // namespace

TEST(ShippedPlanning, APlannerKeptFromLookToLookChoosesAsANewOneAndItsPlanPlaysOutAlike) {
  Engine::Log::SetInfoEnabled(false);
  struct Case {
    int level;
    BotSkill skill;
  };
  // What the situations held, over all cases: waits chosen, searchlights seen, plans that took
  // loot or kicked.
  int waits = 0;
  int beams = 0;
  int goals = 0;
  const Case cases[] = {{20, BotSkill::Careful()},
                        {40, BotSkill::Careful()},
                        {61, BotSkill::Careful()},
                        {61, BotSkill::Careless()}};
  constexpr int kFrames = 3600;       // a minute of play: an attempt or two
  constexpr int kFramesPerCheck = 6;  // the careful bot's reaction time
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level) + ", " + c.skill.name);
    const fs::path saveDir = fs::temp_directory_path() / ("rappel-planning-" + std::to_string(::getpid()));
    fs::remove_all(saveDir);
    App::Options options;
    options.saveDir = saveDir.string();
    options.headless = true;
    options.bot = true;
    options.botSkill = c.skill;
    options.level = c.level;
    options.seed = 1;
    int status = 0;
    std::string error;
    std::unique_ptr<App::Session> session = App::Session::Open(options, status, error);
    ASSERT_TRUE(session) << error;
    App::Bot::LevelBot& bot = *session->GetBot();
    DescentPlanner kept;
    int checks = 0;
    int mismatches = 0;
    for (int frame = 1; frame <= kFrames && session->Step(); ++frame) {
      if (frame % kFramesPerCheck != 0) continue;
      const FacadeWorld& world = bot.World();
      const float previous = bot.CurrentPlan().targetX;
      const Plan plan = kept.Choose(world, c.skill, previous);
      DescentPlanner fresh;
      const Plan freshPlan = fresh.Choose(world, c.skill, previous);
      DescentPlanner alone;
      PlanOutcome played = alone.Evaluate(world, plan, c.skill.margin, c.skill, previous);
      if (played.score != kept.LastOutcome().score)
        played = alone.Evaluate(world, plan, 0.0f, c.skill, previous);
      const bool same = SameChoice(plan, kept.LastOutcome(), freshPlan, fresh.LastOutcome()) &&
                        SameChoice(plan, kept.LastOutcome(), plan, played);
      if (!same && ++mismatches <= 3)
        ADD_FAILURE() << "frame " << frame << ": kept (" << plan.holdFirst << ", " << plan.wait << ", "
                      << plan.targetX << ") score " << kept.LastOutcome().score << ", new ("
                      << freshPlan.holdFirst << ", " << freshPlan.wait << ", " << freshPlan.targetX
                      << ") score " << fresh.LastOutcome().score << ", alone score " << played.score;
      ++checks;
      if (plan.wait > 0.0f) ++waits;
      if (!world.beams.empty()) ++beams;
      if (kept.LastOutcome().loot + kept.LastOutcome().kicks > 0) ++goals;
    }
    std::string finishError;
    session->Finish(finishError);
    session.reset();
    fs::remove_all(saveDir);
    EXPECT_GT(checks, 500);
    EXPECT_EQ(mismatches, 0);
  }
  EXPECT_GT(waits, 0);
  EXPECT_GT(beams, 0);
  EXPECT_GT(goals, 0);
}
