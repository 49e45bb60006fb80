#include "app/bot/DescentPlanner.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace App::Bot {

namespace {

// A finger lifted for one of these, after holding for one of those (seconds). Holding
// throughout comes first, so that among equal plans the one that keeps going wins.
constexpr float kWaits[] = {0.15f, 0.3f, 0.5f, 0.8f, 1.2f, 1.8f};
constexpr float kHoldsBeforeWait[] = {0.2f, 0.45f, 0.8f};
constexpr float kTargetSpacing = 0.2f;
// Searchlights of unknown phase are taken to be anywhere in their swing, sampled this often.
constexpr int kUnknownPhaseSamples = 7;
// A touch needs real overlap: goals count only when the body is this far inside (an officer's
// kick volume leans and turns, so it is only sure well inside).
constexpr float kLootReach = 0.05f;
constexpr float kKickReach = 0.2f;
float Reach(const Goal& goal) { return goal.kind == Goal::Kind::Kick ? kKickReach : kLootReach; }
// Seconds looked ahead past the skill's own look ahead, where trouble only counts against a
// plan (kLateTroubleCost, world units of descent) instead of ruling it out.
constexpr float kSoftLookahead = 1.5f;
constexpr float kLateTroubleCost = 0.6f;
// Seconds after a boost lands in which nothing can be dodged any more.
constexpr float kLandingReaction = 0.4f;

float MoveTowards(float from, float to, float maxStep) {
  if (std::abs(to - from) <= maxStep) return to;
  return from + (to > from ? maxStep : -maxStep);
}

}  // namespace

DescentPlanner::DescentPlanner() {
  constexpr std::size_t kSteps = 256;  // of a look ahead
  _segments.reserve(kSteps * 4 * kUnknownPhaseSamples);
  _segmentRadius.reserve(kSteps * 4 * kUnknownPhaseSamples);
  _segmentBand.reserve(kSteps * 4 * kUnknownPhaseSamples);
  _segmentAcross.reserve(kSteps * 4 * kUnknownPhaseSamples);
  _stepStart.reserve(kSteps + 2);
  _hazards.reserve(64);
  _nearGoals.reserve(64);
  _nearSleeping.reserve(32);
  _candidates.reserve(64);
  _repeated.reserve(64);
  _repeatedAmongEven.reserve(64);
  _beamFirstSegment.reserve(16);
  _reach.reserve((kSteps + 2) * kReachWays);
  _reachNextWay.reserve(kSteps + 2);
  constexpr std::size_t kSlots = (kSteps + 2) * kReachWays;
  _reachHazards.indices.reserve(kSlots * 64);
  _reachSegments.indices.reserve(kSlots * 4 * kUnknownPhaseSamples);
  _reachTouchable.indices.reserve(kSlots * 64);
  _reachMayKick.indices.reserve(kSlots * 64);
  _reachSleeping.indices.reserve(kSlots * 32);
}

void DescentPlanner::IndexRows::Shape(std::size_t rows, std::size_t rowWidth) {
  width = rowWidth;
  indices.resize(rows * rowWidth);
}

float DescentPlanner::Horizon(const BotSkill& skill) { return skill.lookahead + kSoftLookahead; }

void DescentPlanner::Prepare(const FacadeWorld& world, float horizon) {
  _segments.clear();
  _segmentRadius.clear();
  _segmentBand.clear();
  _segmentAcross.clear();
  _stepStart.clear();
  const int steps = static_cast<int>(std::ceil(horizon / kStep)) + 1;
  // As low as the look ahead can take the robber (two boosts on top of the drop: a kick and one
  // it may chain into), as high as his head: hazards outside this band cannot be met.
  _lowest = world.robber.y - horizon * world.moves.downSpeed - 2.0f * world.moves.boostDistance - 2.0f;
  _highest = world.robber.y + world.moves.height + 2.0f;
  const float lowest = _lowest;
  const float highest = _highest;
  _hazards.clear();
  for (const BoxHazard& hazard : world.hazards)
    if (hazard.box.max.y > lowest && hazard.box.min.y < highest) _hazards.push_back(hazard);
  // Goals by their index in the world (the first 64: a plan's taken goals are bits).
  _nearGoals.clear();
  for (std::size_t g = 0; g < world.goals.size() && g < 64; ++g)
    if (world.goals[g].maybe.Union(world.goals[g].box).max.y > lowest &&
        world.goals[g].maybe.Union(world.goals[g].box).min.y < highest)
      _nearGoals.push_back(static_cast<int>(g));
  _nearSleeping.clear();
  for (std::size_t i = 0; i < world.sleepingKicks.size() && i < 32; ++i)
    if (world.sleepingKicks[i].max.y > lowest && world.sleepingKicks[i].min.y < highest)
      _nearSleeping.push_back(static_cast<int>(i));
  _beamFirstSegment.assign(world.beams.size(), 0);
  for (int k = 0; k <= steps; ++k) {
    _stepStart.push_back(static_cast<int>(_segments.size()));
    const float t = static_cast<float>(k) * kStep;
    for (std::size_t b = 0; b < world.beams.size(); ++b) {
      const Beam& beam = world.beams[b];
      if (beam.origin.y < lowest || beam.origin.y > highest) continue;
      if (k == 0) _beamFirstSegment[b] = static_cast<int>(_segments.size());
      const auto add = [&](float yaw) {
        const FacadeSegment segment = beam.SegmentAt(yaw, world.moves.zNear, world.moves.zFar);
        _segments.push_back(segment);
        _segmentRadius.push_back(beam.radius);
        // The band of heights the beam can touch, for a quick test before the exact one.
        _segmentBand.push_back({std::min(segment.a.y, segment.b.y) - beam.radius,
                                std::max(segment.a.y, segment.b.y) + beam.radius});
        _segmentAcross.push_back({std::min(segment.a.x, segment.b.x) - beam.radius,
                                  std::max(segment.a.x, segment.b.x) + beam.radius});
      };
      if (beam.phaseKnown) {
        add(beam.YawAt(t));
      } else if (k > 0) {
        // Anywhere in the swing at every step: the same samples as the first step's.
        for (int i = _beamFirstSegment[b]; i < _beamFirstSegment[b] + kUnknownPhaseSamples; ++i) {
          const FacadeSegment segment = _segments[i];
          const float radius = _segmentRadius[i];
          const glm::vec2 band = _segmentBand[i];
          const glm::vec2 across = _segmentAcross[i];
          _segments.push_back(segment);
          _segmentRadius.push_back(radius);
          _segmentBand.push_back(band);
          _segmentAcross.push_back(across);
        }
      } else {
        for (int i = 0; i < kUnknownPhaseSamples; ++i)
          add(beam.minYaw + (beam.maxYaw - beam.minYaw) * static_cast<float>(i) /
                                static_cast<float>(kUnknownPhaseSamples - 1));
      }
    }
  }
  _stepStart.push_back(static_cast<int>(_segments.size()));

  const std::size_t rows = _stepStart.size() - 1;
  std::size_t segmentsPerStep = 0;
  for (std::size_t k = 0; k < rows; ++k)
    segmentsPerStep = std::max(segmentsPerStep, static_cast<std::size_t>(_stepStart[k + 1] - _stepStart[k]));
  const std::size_t slots = rows * kReachWays;
  _reach.assign(slots, StepReach{});
  _reachNextWay.assign(rows, 0);
  _reachHazards.Shape(slots, _hazards.size());
  _reachSegments.Shape(slots, segmentsPerStep);
  _reachTouchable.Shape(slots, _nearGoals.size());
  _reachMayKick.Shape(slots, _nearGoals.size());
  _reachSleeping.Shape(slots, _nearSleeping.size());
}

const DescentPlanner::StepReach& DescentPlanner::FillReach(const FacadeWorld& world, int step,
                                                           const FacadeBox& body, float margin) {
  // The first heights asked of a step (the plain drop's, which the first plan takes) stay; the
  // others take turns in the remaining ways.
  int& next = _reachNextWay[step];
  const int slot = step * kReachWays + next;
  next = next % (kReachWays - 1) + 1;
  StepReach& reach = _reach[slot];
  reach = StepReach{slot, body.min.y, body.max.y, margin};
  int* hazards = _reachHazards.Row(slot);
  for (std::size_t i = 0; i < _hazards.size(); ++i)
    if (_hazards[i].box.OverlapsInHeight(body, margin)) hazards[reach.hazards++] = static_cast<int>(i);
  int* segments = _reachSegments.Row(slot);
  for (int i = _stepStart[step]; i < _stepStart[step + 1]; ++i)
    if (_segmentBand[i].y + margin > body.min.y && _segmentBand[i].x - margin < body.max.y)
      segments[reach.segments++] = i;
  int* touchable = _reachTouchable.Row(slot);
  int* mayKick = _reachMayKick.Row(slot);
  for (const int g : _nearGoals) {
    const Goal& goal = world.goals[g];
    if (goal.box.OverlapsInHeight(body, -Reach(goal))) touchable[reach.touchable++] = g;
    if (g < 32 && goal.kind == Goal::Kind::Kick && goal.maybe.OverlapsInHeight(body))
      mayKick[reach.mayKick++] = g;
  }
  int* sleeping = _reachSleeping.Row(slot);
  for (const int i : _nearSleeping)
    if (world.sleepingKicks[i].OverlapsInHeight(body)) sleeping[reach.sleeping++] = i;
  return reach;
}

bool DescentPlanner::HitsHazard(const FacadeBox& body, const StepReach& reach, float margin,
                                HazardKind& kind) const {
  // What `reach` holds spans the body's heights already: only sideways is left to test.
  for (const int i : _reachHazards.Row(reach.slot, reach.hazards))
    if (_hazards[i].box.OverlapsAcross(body, margin)) {
      kind = _hazards[i].kind;
      return true;
    }
  for (const int i : _reachSegments.Row(reach.slot, reach.segments)) {
    // A segment this far to the side is surely out of reach: its distance is at least the gap
    // across, and the slack is far above any rounding of it.
    constexpr float kSlack = 0.01f;
    if (body.min.x - margin - kSlack > _segmentAcross[i].y ||
        body.max.x + margin + kSlack < _segmentAcross[i].x)
      continue;
    if (Distance(_segments[i], body) < _segmentRadius[i] + margin) {
      kind = HazardKind::Helicopter;
      return true;
    }
  }
  return false;
}

PlanOutcome DescentPlanner::Evaluate(const FacadeWorld& world, const Plan& plan, float margin,
                                     const BotSkill& skill, float previousTargetX) {
  const float horizon = Horizon(skill);
  Prepare(world, horizon);
  return Play(world, plan, margin, horizon, previousTargetX, skill);
}

// One played-out plan from a given moment: where the robber is, what he is doing.
struct DescentPlanner::Run {
  int step = 0;
  glm::vec2 feet{0.0f};
  // Goals touched, by index (the first 64 are enough for a look ahead).
  std::uint64_t taken = 0;
  float boostLeft = 0.0f;  // world units of boost still to drop
  float pickLeft = 0.0f;   // seconds of pick still to wait
  float landed = -1.0f;    // when the last boost ended
  bool firmPassed = false;
  bool failed = false;
  float finishTime = 0.0f;
  // Kicks that may happen along the way (each officer once): the runs that follow them are
  // played out on their own.
  struct Branch {
    int step = 0;
    glm::vec2 feet{0.0f};
    std::uint64_t taken = 0;
  };
  static constexpr int kMaxBranches = 4;
  bool mayBranch = false;
  int branches = 0;
  Branch branch[kMaxBranches];
  std::uint64_t branchedOn = 0;  // goals (bits 0..31) and sleeping officers (bits 32..63) branched on
};

void DescentPlanner::Advance(const FacadeWorld& world, const Plan& plan, float margin, int steps, float firm,
                             Run& run, PlanOutcome& outcome) {
  const Moves& moves = world.moves;
  // Read once: the stores into the run below could otherwise be the world's, for the compiler.
  const float boostStep = moves.boostSpeed * kStep;
  const float downStep = moves.downSpeed * kStep;
  const float widthStep = moves.widthSpeed * kStep;
  const float finishY = world.finishY;
  const float startY = world.robber.y;
  const int lastStep = static_cast<int>(_stepStart.size()) - 2;
  int way = 0;
  for (; run.step < steps; ++run.step) {
    const int k = run.step;
    const float t = static_cast<float>(k) * kStep;
    glm::vec2& feet = run.feet;
    if (run.pickLeft > 0.0f) {
      run.pickLeft -= kStep;
    } else if (run.boostLeft > 0.0f) {
      const float drop = std::min(run.boostLeft, boostStep);
      feet.y -= drop;
      run.boostLeft -= drop;
      if (run.boostLeft <= 0.0f) run.landed = t + kStep;
    } else if (plan.Holds(t)) {
      feet.y -= downStep;
      feet.x = MoveTowards(feet.x, plan.targetX, widthStep);
    }
    if (!run.firmPassed && t + kStep >= firm) {
      run.firmPassed = true;
      outcome.descent = startY - feet.y;
    }
    if (feet.y <= finishY) {
      outcome.finishes = true;
      run.finishTime = t + kStep;
      ++run.step;
      return;
    }
    const FacadeBox body = world.BodyAt(feet);
    // What is met is checked at the step's end (the beams where they are then); past the look
    // ahead's last step, where they are at that step.
    const int at = std::min(k + 1, lastStep);
    const StepReach& reach = ReachAt(world, at, body, margin, way);
    // A boost drops through everything but officers to kick and the finish.
    if (run.boostLeft <= 0.0f && (reach.hazards > 0 || reach.segments > 0) &&
        HitsHazard(body, reach, margin, outcome.failedOn)) {
      run.failed = true;
      outcome.failTime = t + kStep;
      ++run.step;
      return;
    }
    if (run.pickLeft > 0.0f) continue;
    // A kick that may or may not happen (an officer still behind his window who may lean out
    // into the robber, the edge of a leaning one): the plan is played out both ways.
    if (run.mayBranch && run.branches < Run::kMaxBranches && (reach.sleeping > 0 || reach.mayKick > 0)) {
      std::uint64_t maybe = 0;
      for (const int i : _reachSleeping.Row(reach.slot, reach.sleeping))
        if (world.sleepingKicks[i].OverlapsAcross(body)) maybe |= std::uint64_t{1} << (32 + i);
      for (const int g : _reachMayKick.Row(reach.slot, reach.mayKick)) {
        const Goal& goal = world.goals[g];
        if (!(run.taken & (std::uint64_t{1} << g)) && goal.maybe.OverlapsAcross(body) &&
            !goal.box.Overlaps(body, -Reach(goal)))
          maybe |= std::uint64_t{1} << g;
      }
      maybe &= ~run.branchedOn;
      if (maybe) {
        run.branchedOn |= maybe;
        run.branch[run.branches++] = {k + 1, feet, run.taken};
      }
    }
    for (const int g : _reachTouchable.Row(reach.slot, reach.touchable)) {
      const std::uint64_t bit = std::uint64_t{1} << g;
      const Goal& goal = world.goals[g];
      if ((run.taken & bit) || !goal.box.OverlapsAcross(body, -Reach(goal))) continue;
      if (goal.kind == Goal::Kind::Loot) {
        if (run.boostLeft > 0.0f) continue;  // a boost flies past loot
        run.taken |= bit;
        ++outcome.loot;
        feet = goal.snap;
        run.pickLeft = moves.pickTime;
      } else {
        run.taken |= bit;
        ++outcome.kicks;
        run.boostLeft = moves.boostDistance;
      }
      break;
    }
  }
}

// Trouble that rules a run out: within the skill's own look ahead, or where a boost lands,
// since a boost is not steered and what it lands in cannot be turned away from later.
static bool HardTrouble(const PlanOutcome& outcome, bool failed, float landed, float firm,
                        float landingReaction) {
  const bool onLanding = landed >= 0.0f && outcome.failTime <= landed + landingReaction;
  return failed && (outcome.failTime <= firm || onLanding);
}

PlanOutcome DescentPlanner::Play(const FacadeWorld& world, const Plan& plan, float margin, float horizon,
                                 float previousTargetX, const BotSkill& skill) {
  const Moves& moves = world.moves;
  PlanOutcome outcome;
  Run run;
  run.feet = {world.robber.x, world.robber.y};
  run.mayBranch = true;
  // A goal the robber touches already did nothing when touched (out of reach in depth, not
  // worth anything any more).
  {
    const FacadeBox body = world.BodyAt(run.feet);
    for (std::size_t g = 0; g < world.goals.size() && g < 64; ++g)
      if (world.goals[g].box.Overlaps(body, -Reach(world.goals[g]))) run.taken |= std::uint64_t{1} << g;
  }
  const int steps = static_cast<int>(std::ceil(horizon / kStep));
  const float firm = std::min(skill.lookahead, horizon);
  run.finishTime = horizon;
  Advance(world, plan, margin, steps, firm, run, outcome);
  for (int b = 0; b < run.branches; ++b) {
    // Each such kick is as likely as not: the plan must survive it too.
    Run kicked;
    kicked.step = run.branch[b].step;
    kicked.feet = run.branch[b].feet;
    kicked.taken = run.branch[b].taken;
    kicked.boostLeft = moves.boostDistance;
    kicked.finishTime = horizon;
    PlanOutcome kickedOutcome;
    Advance(world, plan, margin, steps, firm, kicked, kickedOutcome);
    if (HardTrouble(kickedOutcome, kicked.failed, kicked.landed, firm, kLandingReaction)) {
      outcome.safe = false;
      outcome.failedOn = kickedOutcome.failedOn;
      outcome.failTime = kickedOutcome.failTime;
      outcome.score = -1000.0f + kickedOutcome.failTime;
      return outcome;
    }
  }
  const glm::vec2 feet = run.feet;
  const bool failed = run.failed;
  const float finishTime = run.finishTime;
  if (!run.firmPassed || outcome.finishes) outcome.descent = world.robber.y - feet.y;
  // Only the near future binds: a plan that meets trouble later can still turn away at a
  // later look, so it only loses a little against one that stays clear.
  if (HardTrouble(outcome, failed, run.landed, firm, kLandingReaction)) {
    outcome.safe = false;
    outcome.score = -1000.0f + outcome.failTime;
    return outcome;
  }
  outcome.safe = true;
  float score = outcome.descent + static_cast<float>(outcome.loot) * skill.lootValue +
                static_cast<float>(outcome.kicks) * skill.kickValue;
  if (outcome.finishes) score += 50.0f + (horizon - finishTime) * moves.downSpeed;
  outcome.lateTrouble = failed;
  if (failed) score -= kLateTroubleCost;
  // A wait is worth it only against real trouble: the descent it costs past the look ahead
  // counts too (otherwise waiting would push trouble out of sight and look like a gain).
  score -= plan.wait * moves.downSpeed;
  score -= 0.05f * std::abs(plan.targetX - previousTargetX);
  // Line up early under what is worth taking further down.
  float attractDistance = 1e9f;
  float attractX = 0.0f;
  bool attract = false;
  const auto consider = [&](glm::vec2 at) {
    const float below = feet.y - at.y;
    if (below < -1.0f || below > 12.0f || below >= attractDistance) return;
    attractDistance = below;
    attractX = at.x;
    attract = true;
  };
  for (std::size_t g = 0; g < world.goals.size(); ++g)
    if (g >= 64 || !(run.taken & (std::uint64_t{1} << g)))
      consider({(world.goals[g].box.min.x + world.goals[g].box.max.x) * 0.5f, world.goals[g].box.max.y});
  for (const FacadeBox& kick : world.sleepingKicks) consider({(kick.min.x + kick.max.x) * 0.5f, kick.max.y});
  if (attract) score -= 0.15f * std::min(std::abs(feet.x - attractX), 3.0f);
  score -= 0.02f * std::abs(feet.x);
  outcome.score = score;
  return outcome;
}

Plan DescentPlanner::Choose(const FacadeWorld& world, const BotSkill& skill, float previousTargetX,
                            bool mustDescend) {
  const Moves& moves = world.moves;
  const float horizon = Horizon(skill);
  Prepare(world, horizon);

  _candidates.clear();
  for (float x = moves.widthMin; x <= moves.widthMax + 1e-4f; x += kTargetSpacing) _candidates.push_back(x);
  _candidates.push_back(moves.widthMax);
  _candidates.push_back(world.robber.x);
  _candidates.push_back(previousTargetX);
  for (const Goal& goal : world.goals) _candidates.push_back((goal.box.min.x + goal.box.max.x) * 0.5f);
  for (float& x : _candidates) x = std::clamp(x, moves.widthMin, moves.widthMax);
  // A plan tried before plays out and scores the same, and cannot win over the first (the best
  // must score higher): repeated targets are left out. The waits try every other target.
  _repeated.assign(_candidates.size(), 0);
  _repeatedAmongEven.assign(_candidates.size(), 0);
  for (std::size_t i = 0; i < _candidates.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (_candidates[j] == _candidates[i]) {
        _repeated[i] = 1;
        if (i % 2 == 0 && j % 2 == 0) _repeatedAmongEven[i] = 1;
      }

  bool waitingHelps = false;
  if (!mustDescend)
    for (const Beam& beam : world.beams)
      if (beam.origin.y > _lowest && beam.origin.y < _highest) waitingHelps = true;

  const auto search = [&](float margin, Plan& best, PlanOutcome& bestOutcome) {
    bool any = false;
    const auto tryPlan = [&](const Plan& plan) {
      const PlanOutcome outcome = Play(world, plan, margin, horizon, previousTargetX, skill);
      if (!any || outcome.score > bestOutcome.score) {
        best = plan;
        bestOutcome = outcome;
        any = true;
      }
    };
    for (std::size_t i = 0; i < _candidates.size(); ++i)
      if (!_repeated[i]) tryPlan({0.0f, 0.0f, _candidates[i]});
    // Waiting changes nothing among things that stand still: the same way down, only later.
    // Nor is it worth a thought while going on is clear as far as the bot looks.
    if (!waitingHelps || (bestOutcome.safe && !bestOutcome.lateTrouble)) return;
    // Timing matters more than aim for a wait: every other target will do.
    for (float wait : kWaits)
      for (std::size_t i = 0; i < _candidates.size(); i += 2)
        if (!_repeatedAmongEven[i]) tryPlan({0.0f, wait, _candidates[i]});
    for (float hold : kHoldsBeforeWait)
      for (float wait : kWaits)
        for (std::size_t i = 0; i < _candidates.size(); i += 2)
          if (!_repeatedAmongEven[i]) tryPlan({hold, wait, _candidates[i]});
  };

  Plan best;
  PlanOutcome bestOutcome;
  search(skill.margin, best, bestOutcome);
  // Room to spare is a wish, not a rule: when it leaves no safe way down, take the tight one.
  if (skill.margin > 0.0f && (!bestOutcome.safe || bestOutcome.descent < 0.05f || mustDescend)) {
    Plan tight;
    PlanOutcome tightOutcome;
    search(0.0f, tight, tightOutcome);
    if (tightOutcome.safe && tightOutcome.descent > bestOutcome.descent + 0.05f) {
      best = tight;
      bestOutcome = tightOutcome;
    }
  }
  _lastOutcome = bestOutcome;
  return best;
}

}  // namespace App::Bot
