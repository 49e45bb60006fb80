#pragma once
// Starts each frame's input: calls Input::BeginFrame in FrameStage::Input. Systems that read
// input in the Input stage (the UI's pointer routing) create this system first, from their
// own constructor, so that it comes before them in the stage (a stage runs its systems in
// creation order). One scene a frame loop: Input is global, so two scenes stepped in the
// same frame would each begin it.
#include "engine/core/Scene.h"

namespace Engine {

class InputSystem final : public SceneSystem {
 public:
  static constexpr std::uint32_t kStages = Scene::StageBit(FrameStage::Input);

  explicit InputSystem(Scene&) {}
  void RunStage(FrameStage stage) override;
};

}  // namespace Engine
