// The rappel executable. Until the desktop runner lands it only steps an empty scene.
#include "engine/core/Scene.h"
#include "engine/loop/FrameLoop.h"

int main() {
  Engine::Scene scene;
  Engine::FrameLoop loop(scene);
  loop.Run(1);
  return 0;
}
