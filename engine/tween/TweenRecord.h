#pragma once
// The pooled state of one tween, sequence or sequence callback. Internal to the tween module:
// game code holds handles (Tween.h), never records.
#include <cstdint>

#include <glm/vec3.hpp>

#include "engine/core/Node.h"
#include "engine/tween/Tween.h"

namespace Engine::detail {

inline constexpr std::uint32_t kNoTween = 0xFFFFFFFFu;

enum class TweenKind : std::uint8_t { Property, Sequence, Callback };

enum class TweenProperty : std::uint8_t {
  Float,              // getter / setter
  PositionAxis,       // one axis of the world position (reads the live position each advance)
  LocalPositionAxis,  // one axis of the local position
  Position,
  LocalPosition,
  Rotation,       // world Euler angles, shortest path per axis
  LocalRotation,  // local Euler angles, shortest path per axis
  LocalScale,
};

struct TweenRecord {
  std::uint32_t generation = 1;  // bumped when the record is freed; never 0
  bool inUse = false;

  TweenKind kind = TweenKind::Property;
  TweenProperty property = TweenProperty::Float;
  std::uint8_t axis = 0;

  // --- settings
  Ease ease = Ease::OutQuad;
  LoopType loopType = LoopType::Restart;
  float overshoot = kDefaultOvershoot;
  float period = 0.0f;
  int loops = 1;          // -1 endless
  float delay = 0.0f;     // seconds
  float duration = 0.0f;  // seconds of one loop; a speed (units/s) until a speed-based tween starts
  bool speedBased = false;
  bool ignoreTimeScale = false;
  bool paused = false;
  bool hasFrom = false;
  bool hasNode = false;

  // --- progress
  bool delayDone = false;
  bool started = false;    // start values captured
  bool killed = false;     // completed or killed; freed at the end of the next pass
  bool finishing = false;  // inside Kill
  float delayElapsed = 0.0f;
  float elapsed = 0.0f;  // seconds into the loops, after the delay
  int completedLegs = 0;

  // --- target and values (one-axis moves and floats use x)
  Weak<Node> node;
  glm::vec3 from{0.0f}, start{0.0f}, end{0.0f}, change{0.0f};
  FloatGetter getter;
  FloatSetter setter;
  TweenCallback onUpdate, onComplete, onStepComplete, onKill;  // a sequence callback uses onComplete

  // --- sequences: children form a list sorted by start time
  std::uint32_t parent = kNoTween;
  std::uint32_t firstChild = kNoTween, lastChild = kNoTween;
  std::uint32_t next = kNoTween, prev = kNoTween;
  float startTime = 0.0f;       // on the parent's timeline, delay included
  float lastInsertTime = 0.0f;  // sequence: where the last tween went; Join uses it
  bool swept = false;           // sequence: has swept its timeline at least once

  bool Endless() const { return loops < 0; }
  // Seconds covered on a parent timeline (or in total): endless loops count once.
  float Span() const { return duration * static_cast<float>(loops < 0 ? 1 : loops); }
};

}  // namespace Engine::detail
