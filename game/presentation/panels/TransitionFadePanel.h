#pragma once
// Covers the screen while the game returns to the menu. Show activates the panel (its
// animator starts the authored fade from its entry state) and runs HideWaiter on it: half the
// length of the state playing on layer 0, then OnFade (the screen is covered: the result
// states switch to the menu here), then half the length of the state playing then, and the
// panel switches itself off. Every Show runs its own sequence.
//
// Authored (required): { "type": "TransitionFadePanel", "animator": "@Path:Animator" }
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/loop/Routine.h"

namespace Engine {
class Animator;
}
namespace Engine::Assets {
class FieldReader;
}

namespace Ui::Panels {

class TransitionFadePanel : public Engine::Component {
 public:
  // The mid-point of each fade. Subscribers stay after it fired; they remove themselves.
  Engine::Event<> OnFade;

  void ReadFields(Engine::Assets::FieldReader& fields);

  void Show();
  // A fade is playing (the panel is up).
  bool IsFading() const;

  Engine::Animator* GetAnimator() const { return _animator; }
  // For code-built panels (tests, tools).
  void SetAnimator(Engine::Animator* animator) { _animator = animator; }

 private:
  Engine::Routine HideWaiter();
  float CurrentStateLength() const;

  Engine::Animator* _animator = nullptr;
};

}  // namespace Ui::Panels
