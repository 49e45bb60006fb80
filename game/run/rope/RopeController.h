#pragma once
// The rope the robber hangs on. The rope simulation does the physics; this component places
// the rope's anchor at the roof, grows the rope as the robber descends (one sixth of every
// distance he goes down), puts it back to its authored length for a new attempt, and pins or
// releases its ends.
//
// A scene component on the anchor node (Load moves it to the roof). The container binds it
// and injects it into the character controller. Authored:
//   { "type": "RopeController", "rope": "@Rope:Rope", "cursor": "@Rope:RopeCursor",
//     "endAttachments": ["@Rope:RopeAttachment", "@Rope/End:RopeAttachment"] }
// `rope` and `cursor` are required; `endAttachments` may be empty.
// Developer keys: while Up is held the rope shortens (not below 6.5 m), while Down is held it
// lengthens, one metre per second of game time.
#include <utility>
#include <vector>

#include "engine/core/Component.h"

namespace Engine {
class Rope;
class RopeAttachment;
class RopeCursor;
}  // namespace Engine
namespace Engine::Assets {
class FieldReader;
}

namespace Controllers {

class RopeController : public Engine::Component {
 public:
  // The up key stops shortening the rope at this rest length, metres.
  static constexpr float kMinDeveloperLength = 6.5f;
  // The rope grows by the robber's descent divided by this.
  static constexpr float kGrowthDivisor = 6.0f;

  void ReadFields(Engine::Assets::FieldReader& fields);

  // Remembers the default length and subscribes to the robber's descent reports, for good.
  void Awake() override;
  void OnDestroy() override;
  // The developer keys.
  void Update() override;

  // Moves this node to world height `y`, keeping its x and z (the roof's start point).
  void Load(float y);
  // The default length, no previous descent report, and the particles laid out afresh
  // between the ends at the next step.
  void Reset();
  // Every end attachment on (Attach) or off (Detach), in order.
  void Attach();
  void Detach();

  // The rope's rest length when this component woke, metres.
  float DefaultLength() const { return _defaultLength; }
  // The robber's y at the previous report; 0 means none since the last reset.
  float LastY() const { return _lastY; }

  // For code-built ropes (tests, tools); authored ones read these from their fields. Set
  // them before the node is first activated.
  void SetRope(Engine::Rope* rope) { _rope = rope; }
  void SetCursor(Engine::RopeCursor* cursor) { _cursor = cursor; }
  void SetEndAttachments(std::vector<Engine::RopeAttachment*> attachments) {
    _endAttachments = std::move(attachments);
  }

 private:
  // Subscribed to CharacterController::OnMoveDown; `percent` is not used.
  void UpdateLength(float y, float percent);
  void SetAttached(bool on);
  float RestLength() const;
  void ChangeLength(float length);

  std::vector<Engine::RopeAttachment*> _endAttachments;
  Engine::RopeCursor* _cursor = nullptr;
  Engine::Rope* _rope = nullptr;
  float _defaultLength = 0.0f;
  float _lastY = 0.0f;
  bool _subscribed = false;
};

}  // namespace Controllers
