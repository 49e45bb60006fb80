#pragma once
// Draws a rope: copies the simulated particle positions into the line renderer on the same
// node each time the rope has been simulated (after LateUpdate), so the line shows this
// frame's solve and its end sits in the hands it is pinned to; the rope stays free of render
// code.
#include "engine/core/Component.h"
#include "engine/core/Weak.h"

namespace Engine {
class Rope;
}

namespace App {

class RopeLine : public Engine::Component {
 public:
  void Awake() override;
  void OnDestroy() override;

 private:
  void Copy();

  Engine::Weak<Engine::Rope> _rope;  // on this node; it may go first when the node is destroyed
};

}  // namespace App
