#pragma once
// Moves the robber's root node over the facade: down the building (world y), across it
// (world x) and away from the wall and back in push-offs (local z, relative to the parent).
// The character's state behaviours decide when to move; this component only executes,
// keeps the flag that says whether a push-off is running, and raises two events.
//
// A component on the character's root. CharacterController::Initialize calls Initialize; no
// authored fields.
#include <array>
#include <cstddef>  // Event.h uses std::max_align_t
#include <cstdint>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "game/foundation/Vector3Bounds.h"

namespace Gameplay::Character {

struct PushOffAnimation;

class CharacterMoveController : public Engine::Component {
 public:
  // After every descent step: the new world height and the fraction of the building
  // descended (0 at the roof point, 1 at the bottom and below it).
  Engine::Event<float, float> OnMoveDown;
  // A push-off has played to its end (the money effect shows on it).
  Engine::Event<> OnPushOver;

  // The node moved is this component's own node (the character's root).
  void Initialize();
  void Awake() override;
  // Running push-offs end with the component: their completions would reach a gone object.
  void OnDestroy() override;

  // Lowers the node by `frameSpeed` world units and reports the progress through OnMoveDown.
  // No lower limit: the states stop calling it at the bottom.
  void MoveDown(float frameSpeed);
  // Moves world x towards `targetX` by at most frame time × `speed` (world units per second),
  // landing on it exactly. A negative speed moves nothing.
  void MoveWidth(float targetX, float speed);
  // Starts a push-off. One still running is not stopped (the newer one writes local z last,
  // so it is the one that shows); each completion gives a medium haptic impact and raises
  // OnPushOver, and PushOffOver turns true only when no push-off is left running.
  void StartPushOff(const PushOffAnimation& animation);
  // Ends every running push-off at once, without its completion (no haptic, no OnPushOver),
  // sets PushOffOver and returns a tween of the node's world position to `position` at
  // `speed` world units per second, default ease. The caller adds its own completion.
  Engine::Tween Snap(const glm::vec3& position, float speed);
  // Ends every running push-off without its completion; PushOffOver is left as it is.
  void StopPushOff();
  // Keeps the building's height range and puts the node at its `max` (the start point on the
  // roof) with identity local rotation. A running push-off is not stopped.
  void Reset(const Others::Vector3Bounds& buildingHeightBounds);

  // True while no push-off is running; true at creation.
  bool PushOffOver() const { return _pushOffOver; }
  void SetPushOffOver(bool over) { _pushOffOver = over; }
  // The push-off started last (a stale handle once it ended; empty before the first).
  const Engine::Sequence& PushOffSequence() const { return _pushOffSequence; }
  void SetPushOffSequence(const Engine::Sequence& sequence) { _pushOffSequence = sequence; }

  const Others::Vector3Bounds& BuildingHeightBounds() const { return _buildingHeightBounds; }
  // At or below the bottom of the building's height range: no descent goes further, whatever
  // contacts were missed on the way. A range without height (never reset) has no bottom.
  bool ReachedBottom() const;
  // Push-offs started and not yet ended (completed or killed).
  int RunningPushOffCount() const;

 private:
  // More push-offs than this at once only happen when states restart them back to back;
  // the oldest, long hidden under the newer ones, is then killed to make room.
  static constexpr std::size_t kMaxRunningPushOffs = 4;
  struct RunningPushOff {
    Engine::Sequence sequence;
    std::uint32_t id = 0;  // 0: a free slot
  };

  void CompletePushOff(std::uint32_t id);
  void KillRunningPushOffs();
  Engine::Node& Moved() const { return _transform ? *_transform : GetNode(); }

  Engine::Node* _transform = nullptr;
  Others::Vector3Bounds _buildingHeightBounds;
  bool _pushOffOver = true;
  Engine::Sequence _pushOffSequence;
  std::array<RunningPushOff, kMaxRunningPushOffs> _running{};
  std::uint32_t _nextPushOffId = 1;
};

}  // namespace Gameplay::Character
