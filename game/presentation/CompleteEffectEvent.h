#pragma once
// Lets authored animation show the level-complete celebration: the clip event
// "ShowCompleteEffect" on the Animator of this node calls EffectsManager::ShowCompleteEffect.
// The robber's jump into the car carries it at the moment he lands, so the confetti bursts
// as the getaway begins; the complete state hides it again when it is left.
//
// Authored: { "type": "CompleteEffectEvent" } (no fields) beside the Animator. Without an
// effects manager in the container (a prefab gallery, a test) the event does nothing.
#include "engine/core/Component.h"
#include "engine/core/Weak.h"

namespace Engine {
class Animator;
}
namespace Managers {
class EffectsManager;
}

namespace Presentation {

class CompleteEffectEvent : public Engine::Component {
 public:
  static constexpr const char* kEventName = "ShowCompleteEffect";

  void Inject(Engine::Di::Container& container) override;
  void Awake() override;
  void OnDestroy() override;

 private:
  void Show();

  Managers::EffectsManager* _effects = nullptr;  // a scene component bound for the scene's life
  Engine::Weak<Engine::Animator> _animator;
};

}  // namespace Presentation
