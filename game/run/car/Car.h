#pragma once
// The getaway car at the foot of the building. At the end of a won level it plays its escape
// ("CarEscape"); the robber jumps in and rides along as a child of the car's node, the car
// says the first win line, and once the escape animation reports that the car has left (its
// clip event "Left"), OnLeft tells the complete state to show its panel.
//
// Its animator, on the car's own node, has an idle entry state, "CarEscape" (played
// directly) and a transition from "CarEscape" back to idle on the trigger "Reset".
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Hash.h"
#include "engine/core/Weak.h"
#include "game/run/dialogue/ISpeakable.h"

namespace Engine {
class Animator;
class Node;
}  // namespace Engine
namespace Engine::Assets {
class FieldReader;
}

namespace Gameplay {

class Car : public Engine::Component, public ISpeakable {
 public:
  // The car has left the screen (raised only when someone listens).
  static inline Engine::Event<> OnLeft;

  // Authored, required: "dialoguePoint": "@Path" (where the driver's bubble is anchored).
  void ReadFields(Engine::Assets::FieldReader& fields);

  // "CarEscape" on the first layer from its beginning, whatever the car was doing. A "Reset"
  // still pending from an earlier call is dropped first: it would otherwise send the car
  // straight back to idle the moment the escape starts.
  void Launch();
  // Back to idle through the "Reset" trigger.
  void Reset();
  // Called by the escape animation once the car has left.
  void Left();

  Engine::Node* DialoguePoint() const override { return _dialoguePoint; }
  Engine::Animator* GetAnimator() const { return _animator.Get(); }
  // For code-built cars (tests, tools).
  void SetDialoguePoint(Engine::Node* point) { _dialoguePoint = point; }

  static constexpr std::int32_t EscapeHash = Engine::StringToHash("CarEscape");

  // Takes the animator on this node and binds the clip event "Left".
  void Awake() override;
  void OnDestroy() override;

 private:
  Engine::Animator* Bind();

  Engine::Node* _dialoguePoint = nullptr;
  Engine::Weak<Engine::Animator> _animator;
};

}  // namespace Gameplay
