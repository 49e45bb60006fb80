#pragma once
// Chooses how the robber goes on from here: a short look ahead over simple plans of a finger
// (hold and steer to a target, let go for a while, hold again), each played out on the
// facade against what the bot sees, and the plan that gets furthest down safely wins, with
// loot and kicks counted as descent saved.
//
// A plan: hold for `holdFirst` seconds, let go for `wait` seconds, then hold until the end;
// while held the robber drops at the authored speed and steers towards `targetX`. No `wait`
// means holding throughout.
#include <vector>

#include "app/bot/BotSkill.h"
#include "app/bot/FacadeWorld.h"

namespace App::Bot {

struct Plan {
  float holdFirst = 0.0f;
  float wait = 0.0f;
  float targetX = 0.0f;

  // Whether the finger is down `t` seconds into the plan.
  bool Holds(float t) const { return wait <= 0.0f || t < holdFirst || t >= holdFirst + wait; }
};

// How a plan played out.
struct PlanOutcome {
  bool safe = false;
  float failTime = 0.0f;     // when it first touches a hazard (unsafe plans)
  bool lateTrouble = false;  // a safe plan that meets trouble past the skill's look ahead
  HazardKind failedOn = HazardKind::Conditioner;
  float descent = 0.0f;  // world units down within the skill's look ahead
  bool finishes = false;
  int loot = 0;
  int kicks = 0;
  float score = 0.0f;
};

class DescentPlanner {
 public:
  // Room for the busiest looks at once, so planning allocates nothing from the first frame.
  DescentPlanner();

  // The best plan from the robber's position, with `previousTargetX` the target of the plan
  // in force (changes of mind cost a little, so the bot does not dither). `mustDescend` leaves
  // out every plan that lets go: a player tired of waiting moves on, safe or not.
  Plan Choose(const FacadeWorld& world, const BotSkill& skill, float previousTargetX,
              bool mustDescend = false);
  // One plan played out and scored as Choose scores it; `margin` is the room kept.
  PlanOutcome Evaluate(const FacadeWorld& world, const Plan& plan, float margin, const BotSkill& skill,
                       float previousTargetX);

  const PlanOutcome& LastOutcome() const { return _lastOutcome; }

  static constexpr float kStep = 1.0f / 30.0f;  // seconds per step of a played-out plan

 private:
  // What every plan of one look meets: the hazards within reach, the beams at every step.
  void Prepare(const FacadeWorld& world, float horizon);
  PlanOutcome Play(const FacadeWorld& world, const Plan& plan, float margin, float horizon,
                   float previousTargetX, const BotSkill& skill);
  struct Run;
  // Plays `run` on from its step to `steps`, or to the finish or the first trouble.
  void Advance(const FacadeWorld& world, const Plan& plan, float margin, int steps, float firm, Run& run,
               PlanOutcome& outcome) const;
  static float Horizon(const BotSkill& skill);
  bool HitsHazard(const FacadeBox& body, int step, float margin, HazardKind& kind) const;

  // The beams' segments at every step of the look ahead, shared by all plans of one choice:
  // _segments[_stepStart[k] .. _stepStart[k + 1]) are those of step k.
  std::vector<FacadeSegment> _segments;
  std::vector<float> _segmentRadius;
  std::vector<glm::vec2> _segmentBand;  // lowest and highest y each segment reaches
  std::vector<BoxHazard> _hazards;      // those within reach of this choice
  std::vector<int> _nearGoals;          // indices of the goals within reach
  std::vector<int> _nearSleeping;       // indices of the sleeping kicks within reach
  std::vector<int> _stepStart;
  std::vector<float> _candidates;
  float _lowest = 0.0f;  // heights the look ahead can reach (searchlights outside are ignored)
  float _highest = 0.0f;
  PlanOutcome _lastOutcome;
};

}  // namespace App::Bot
