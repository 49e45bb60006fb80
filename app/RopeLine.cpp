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
  // A rope at its limit may hold one more particle for a step before it coarsens.
  if (Engine::LineRenderer* line = Get<Engine::LineRenderer>(); line && rope->maxParticles > 0)
    line->ReservePositions(static_cast<std::size_t>(rope->maxParticles) + 1);
}

void RopeLine::OnDestroy() {
  if (Engine::Rope* rope = _rope.Get()) rope->OnSimulated.Unsubscribe(this, &RopeLine::Copy);
}

void RopeLine::Copy() {
  Engine::Rope* rope = _rope.Get();
  Engine::LineRenderer* line = Get<Engine::LineRenderer>();
  if (rope && line) line->SetPositions(rope->Positions());
}

}  // namespace App
