#pragma once
// Chooses how the robber goes on from here: a short look ahead over simple plans of a finger
// (hold and steer to a target, let go for a while, hold again), each played out on the
// facade against what the bot sees, and the plan that gets furthest down safely wins, with
// loot and kicks counted as descent saved.
//
// A plan: hold for `holdFirst` seconds, let go for `wait` seconds, then hold until the end;
// while held the robber drops at the authored speed and steers towards `targetX`. No `wait`
// means holding throughout.
#include <limits>
#include <span>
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
               PlanOutcome& outcome);
  static float Horizon(const BotSkill& skill);

  // What one step of the look ahead can meet at the heights a body spans there: the hazards,
  // that step's beam segments, the goals and the sleeping officers whose heights reach them.
  // Every plan of a look drops alike until a pick or a boost sets it apart, so the height
  // tests run once a step and each plan only tests sideways. A step keeps the last few heights
  // and margins asked (plans that picked loot or were boosted drop on heights of their own);
  // anything else is filled anew.
  struct StepReach {
    int slot = 0;  // its row in each of the _reach tables
    // The heights it was filled for; an empty way matches no body (NaN equals nothing).
    float bodyMinY = std::numeric_limits<float>::quiet_NaN();
    float bodyMaxY = 0.0f;
    float margin = 0.0f;
    // How much of its row in each table is in use.
    int hazards = 0;    // indices into _hazards
    int segments = 0;   // into _segments
    int touchable = 0;  // into world.goals: goals whose sure box, less its reach, spans the heights
    int mayKick = 0;    // into world.goals: kicks among the first 32 whose possible box does
    int sleeping = 0;   // into world.sleepingKicks
  };
  // One row of indices per slot.
  struct IndexRows {
    std::vector<int> indices;
    std::size_t width = 0;
    void Shape(std::size_t rows, std::size_t rowWidth);
    int* Row(int slot) { return indices.data() + static_cast<std::size_t>(slot) * width; }
    std::span<const int> Row(int slot, int count) const {
      return {indices.data() + static_cast<std::size_t>(slot) * width, static_cast<std::size_t>(count)};
    }
  };
  static constexpr int kReachWays = 4;  // heights kept per step
  // `way` is where the plan's last step found its heights, tried first (a plan keeps to the
  // heights it drops on); it is set to where this step's are.
  const StepReach& ReachAt(const FacadeWorld& world, int step, const FacadeBox& body, float margin,
                           int& way) {
    const StepReach* ways = &_reach[static_cast<std::size_t>(step) * kReachWays];
    if (Matches(ways[way], body, margin)) return ways[way];
    for (int other = 0; other < kReachWays; ++other)
      if (other != way && Matches(ways[other], body, margin)) {
        way = other;
        return ways[other];
      }
    const StepReach& filled = FillReach(world, step, body, margin);
    way = filled.slot - step * kReachWays;
    return filled;
  }
  static bool Matches(const StepReach& reach, const FacadeBox& body, float margin) {
    return reach.bodyMinY == body.min.y && reach.bodyMaxY == body.max.y && reach.margin == margin;
  }
  const StepReach& FillReach(const FacadeWorld& world, int step, const FacadeBox& body, float margin);
  bool HitsHazard(const FacadeBox& body, const StepReach& reach, float margin, HazardKind& kind) const;

  // The beams' segments at every step of the look ahead, shared by all plans of one choice:
  // _segments[_stepStart[k] .. _stepStart[k + 1]) are those of step k.
  std::vector<FacadeSegment> _segments;
  std::vector<float> _segmentRadius;
  std::vector<glm::vec2> _segmentBand;    // lowest and highest y each segment reaches
  std::vector<glm::vec2> _segmentAcross;  // and lowest and highest x
  std::vector<BoxHazard> _hazards;        // those within reach of this choice
  std::vector<int> _nearGoals;            // indices of the goals within reach
  std::vector<int> _nearSleeping;         // indices of the sleeping kicks within reach
  std::vector<int> _stepStart;
  std::vector<float> _candidates;
  // Per candidate: whether an earlier one has the same target (among all, among the even ones).
  std::vector<char> _repeated;
  std::vector<char> _repeatedAmongEven;
  std::vector<int> _beamFirstSegment;  // per beam, where its segments of the first step start
  std::vector<StepReach> _reach;       // kReachWays per step of the look ahead
  std::vector<int> _reachNextWay;      // per step, the way it fills next
  IndexRows _reachHazards;
  IndexRows _reachSegments;
  IndexRows _reachTouchable;
  IndexRows _reachMayKick;
  IndexRows _reachSleeping;
  float _lowest = 0.0f;  // heights the look ahead can reach (searchlights outside are ignored)
  float _highest = 0.0f;
  PlanOutcome _lastOutcome;
};

}  // namespace App::Bot
