#pragma once
// Draws a rope: copies the simulated particle positions into the line renderer on the same
// node. The rope is solved after LateUpdate, so the line shows the previous frame's solve —
// one frame behind, which is invisible at 60 Hz and keeps the rope free of render code.
// The line has room for the rope's most particles from the start: a descent further down
// than any before must not allocate as the rope grows.
#include "engine/core/Component.h"

namespace App {

class RopeLine : public Engine::Component {
 public:
  void Awake() override;
  void LateUpdate() override;
};

}  // namespace App
