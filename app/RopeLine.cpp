#include "app/RopeLine.h"

#include "engine/core/Node.h"
#include "engine/render/LineRenderer.h"
#include "engine/rope/Rope.h"

namespace App {

void RopeLine::Awake() {
  const Engine::Rope* rope = Get<Engine::Rope>();
  Engine::LineRenderer* line = Get<Engine::LineRenderer>();
  // A rope at its limit may hold one more particle for a step before it coarsens.
  if (rope && line && rope->maxParticles > 0)
    line->ReservePositions(static_cast<std::size_t>(rope->maxParticles) + 1);
}

void RopeLine::LateUpdate() {
  const Engine::Rope* rope = Get<Engine::Rope>();
  Engine::LineRenderer* line = Get<Engine::LineRenderer>();
  if (rope && line) line->SetPositions(rope->Positions());
}

}  // namespace App
