/*
 * Relays each rope solve to the line renderer through an event subscription.
 */
#include "app/RopeLine.h"

#include "engine/core/Node.h"
#include "engine/render/LineRenderer.h"
#include "engine/rope/Rope.h"

namespace App {

void RopeLine::Awake() {
  Engine::Rope* rope = Get<Engine::Rope>();
  if (!rope) return;
  _rope = Engine::Weak<Engine::Rope>(rope);
  rope->OnSimulated.Subscribe(this, &RopeLine::Copy);
}

// A rope destroyed first leaves the weak reference null, so the unsubscribe is skipped.
void RopeLine::OnDestroy() {
  if (Engine::Rope* rope = _rope.Get()) rope->OnSimulated.Unsubscribe(this, &RopeLine::Copy);
}

// The line is looked up on every call, so Awake does not need it present.
void RopeLine::Copy() {
  Engine::Rope* rope = _rope.Get();
  Engine::LineRenderer* line = Get<Engine::LineRenderer>();
  if (rope && line) line->SetPositions(rope->Positions());
}

}  // namespace App
