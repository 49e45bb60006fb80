#pragma once
// What the level bot knows of a run at one look: the robber, the ways down and what stands in
// them, drawn on the facade's plane (world x to the right, y up). Everything here is what a
// player sees or has learnt by playing: where the air conditioners, the officers' light spots,
// the searchlights and the loot are, how fast the robber drops and steers. LevelView fills it
// from the scene; DescentPlanner reads it. Units are world units and seconds throughout.
#include <cstdint>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/tween/Ease.h"

namespace App::Bot {

// An axis-aligned rectangle on the facade.
struct FacadeBox {
  glm::vec2 min{0.0f};
  glm::vec2 max{0.0f};

  bool Overlaps(const FacadeBox& other, float margin = 0.0f) const {
    return OverlapsAcross(other, margin) && OverlapsInHeight(other, margin);
  }
  // The two halves of Overlaps: a planner tests the heights once for many bodies that span the
  // same ones, and only the sideways half for each body.
  bool OverlapsAcross(const FacadeBox& other, float margin = 0.0f) const {
    return min.x - margin < other.max.x && other.min.x < max.x + margin;
  }
  bool OverlapsInHeight(const FacadeBox& other, float margin = 0.0f) const {
    return min.y - margin < other.max.y && other.min.y < max.y + margin;
  }
  FacadeBox Union(const FacadeBox& other) const;
  FacadeBox Grown(float by) const { return {min - glm::vec2(by), max + glm::vec2(by)}; }
};

// What stopped or caught the robber, in the words of the run's loss record.
enum class HazardKind : std::uint8_t { Conditioner, Police, Helicopter };
const char* HazardName(HazardKind kind);

// A region the robber's body must not touch.
struct BoxHazard {
  FacadeBox box;
  HazardKind kind = HazardKind::Conditioner;
};

// One segment on the facade (a searchlight's beam where it crosses the robber's depth).
struct FacadeSegment {
  glm::vec2 a{0.0f};
  glm::vec2 b{0.0f};
};

// Distance from a segment to a box; 0 when they touch.
float Distance(const FacadeSegment& segment, const FacadeBox& box);

// A helicopter's first searchlight, whose beam catches. Its yaw swings between two ends in an
// endless back-and-forth; the bot tells where in the swing it is from how it moved between
// two looks, as a player reads a sweeping light.
struct Beam {
  glm::vec3 origin{0.0f};
  glm::quat parentRotation{1.0f, 0.0f, 0.0f, 0.0f};
  float pitch = 0.0f;  // local Euler degrees of the light, yaw swinging
  float roll = 0.0f;
  float radius = 0.4f;  // of the cast along the beam
  float minYaw = -30.0f;
  float maxYaw = 30.0f;
  float legDuration = 1.5f;  // seconds from one end to the other
  Engine::Ease ease = Engine::Ease::InOutSine;
  // Seconds into the two-leg cycle (0 at minYaw heading for maxYaw); meaningful when
  // phaseKnown. An unknown phase (the helicopter is still arriving, or the light has not been
  // seen moving yet) means the beam may be anywhere in its swing.
  bool phaseKnown = false;
  float phase = 0.0f;

  float YawAt(float secondsFromNow) const;
  // Where the beam crosses the slab of depths [zNear, zFar] at `yaw`, on the facade.
  FacadeSegment SegmentAt(float yaw, float zNear, float zFar) const;
};

// Something worth touching.
struct Goal {
  enum class Kind : std::uint8_t { Loot, Kick };
  Kind kind = Kind::Loot;
  FacadeBox box;         // a touch surely lands here
  FacadeBox maybe;       // kicks: a touch may land anywhere here (the officer leans and turns)
  glm::vec2 snap{0.0f};  // loot: where the pick pulls the robber to (feet)
};

// The robber's movement as authored (the move and boost states), and his body.
struct Moves {
  float downSpeed = 2.5f;         // while the finger is down
  float widthSpeed = 6.0f;        // sideways, towards the finger's target
  float widthSensitivity = 9.0f;  // world units of target per screen height of drag
  float widthMin = -2.2f;         // the target's range
  float widthMax = 2.2f;
  float boostSpeed = 10.0f;
  float boostDistance = 7.5f;
  float pickTime = 0.7f;  // seconds a pick holds the robber at the loot
  float halfWidth = 0.3f;
  float height = 1.8f;
  // Depths the robber's body sweeps while pushing off the wall (front and back of his body).
  float zNear = -1.4f;
  float zFar = 0.05f;
};

struct FacadeWorld {
  glm::vec3 robber{0.0f};  // his feet
  float finishY = 0.0f;    // the run is won once the feet are this low
  std::vector<BoxHazard> hazards;
  std::vector<Beam> beams;
  std::vector<Goal> goals;
  // Officers still waiting behind their windows: where a kick may happen once they lean out
  // (a boost that passes one may kick him too). The bot lines up over them early.
  std::vector<FacadeBox> sleepingKicks;
  Moves moves;

  // The robber's body with his feet at `feet`.
  FacadeBox BodyAt(glm::vec2 feet) const {
    return {{feet.x - moves.halfWidth, feet.y}, {feet.x + moves.halfWidth, feet.y + moves.height}};
  }
};

}  // namespace App::Bot
