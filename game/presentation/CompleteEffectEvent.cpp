/*
 * Awake ties the clip event on this node's Animator to the injected effects manager, and OnDestroy
 * unties it.
 */
#include "game/presentation/CompleteEffectEvent.h"

#include "engine/animation/Animator.h"
#include "engine/core/Node.h"
#include "engine/di/Container.h"
#include "game/presentation/EffectsManager.h"

namespace Presentation {

void CompleteEffectEvent::Inject(Engine::Di::Container& container) {
  _effects = container.TryResolve<Managers::EffectsManager>();
}

void CompleteEffectEvent::Awake() {
  Engine::Animator* animator = GetNode().Get<Engine::Animator>();
  if (!animator) return;
  _animator = Engine::Weak<Engine::Animator>(animator);
  animator->AddEventHandler(kEventName, this, &CompleteEffectEvent::Show);
}

void CompleteEffectEvent::OnDestroy() {
  // The handler is registered with this object's address, so it must go before the object does;
  // the weak reference is empty if the Animator went first.
  if (Engine::Animator* animator = _animator.Get()) animator->RemoveEventHandlers(this);
}

void CompleteEffectEvent::Show() {
  if (_effects) _effects->ShowCompleteEffect();
}

}  // namespace Presentation
