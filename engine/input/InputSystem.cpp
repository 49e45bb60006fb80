/*
 * Starts Input's new frame in the Input stage and ignores other stages.
 */
#include "engine/input/InputSystem.h"

#include "engine/input/Input.h"

namespace Engine {

void InputSystem::RunStage(FrameStage stage) {
  if (stage == FrameStage::Input) Input::BeginFrame();
}

}  // namespace Engine
