#pragma once
// Steps every enabled particle system of a scene once a frame (FrameStage::Particles, after
// the rope, before rendering), with or without a display.
#include <span>
#include <vector>

#include "engine/core/Scene.h"

namespace Engine {

class ParticleSystem;

class ParticleManager : public SceneSystem {
 public:
  static constexpr std::uint32_t kStages = Scene::StageBit(FrameStage::Particles);

  explicit ParticleManager(Scene&) {}
  void RunStage(FrameStage stage) override;

  void Register(ParticleSystem& system);
  void Unregister(ParticleSystem& system);
  std::span<ParticleSystem* const> Systems() const { return _systems; }

 private:
  std::vector<ParticleSystem*> _systems;
};

}  // namespace Engine
