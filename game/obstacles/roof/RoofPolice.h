#pragma once
// The officer standing on the roof at the start of a run. He catches nobody: when the run
// starts he plays his move animation while saying the first roof phrase, then the robber
// answers and begins his descent. A component of the roof template; the building builder
// hands the current roof's officer to the run as its roof speaker.
//
// His animator controller has the states "Idle" and "Move" on its first layer; both are
// played directly (no triggers), so they need no transitions into them.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Hash.h"
#include "engine/loop/Routine.h"
#include "game/run/dialogue/ISpeakable.h"

namespace Engine {
class Animator;
class Node;
}  // namespace Engine
namespace Engine::Assets {
class FieldReader;
}

namespace Gameplay::Obstacles {

class RoofPolice : public Engine::Component, public Gameplay::ISpeakable {
 public:
  // Authored: "animator": "@Path:Animator" (his animation), "dialoguePoint": "@Path" (where
  // his speech bubbles are anchored). Both required.
  void ReadFields(Engine::Assets::FieldReader& fields);

  // "Move" from its beginning, on the first layer. Does not wait: the intro goes straight on
  // to his phrase while he moves.
  void Move();
  // Straight to the end of "Idle" on the first layer, with no transition, whatever he was
  // playing (the menu puts him back in place).
  void Reset();
  // "Move" from its beginning, then one frame (so the animator has switched), then the length
  // of the state the first layer is in. Start it from an update or a routine (a Play request
  // made in LateUpdate is only seen a frame later), on this officer or on a component that
  // does not outlive him.
  Engine::Routine MoveWaiter();

  // The node above which his speech bubbles are anchored.
  Engine::Node* DialoguePoint() const override { return _dialoguePoint; }
  Engine::Animator* GetAnimator() const { return _animator; }

  // For code-built officers (tests, tools).
  void SetAnimator(Engine::Animator* animator) { _animator = animator; }
  void SetDialoguePoint(Engine::Node* dialoguePoint) { _dialoguePoint = dialoguePoint; }

 private:
  Engine::Animator* _animator = nullptr;
  Engine::Node* _dialoguePoint = nullptr;
  const std::int32_t _moveHash = Engine::StringToHash("Move");
  const std::int32_t _idleHash = Engine::StringToHash("Idle");
};

}  // namespace Gameplay::Obstacles
