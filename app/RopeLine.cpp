/*
 * Hands the rope's positions to the line renderer each late update, doing nothing while either
 * component is missing.
 */
#include "app/RopeLine.h"

#include "engine/core/Node.h"
#include "engine/render/LineRenderer.h"
#include "engine/rope/Rope.h"

namespace App {

void RopeLine::LateUpdate() {
  const Engine::Rope* rope = Get<Engine::Rope>();
  Engine::LineRenderer* line = Get<Engine::LineRenderer>();
  if (rope && line) line->SetPositions(rope->Positions());
}

}  // namespace App
