#include "engine/render/ParticleManager.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/render/ParticleSystem.h"

namespace Engine {

void ParticleManager::RunStage(FrameStage stage) {
  if (stage != FrameStage::Particles) return;
  const float dt = Time::Delta();
  // Simulating never enables or disables systems, so the list is stable during the pass.
  for (ParticleSystem* system : _systems)
    if (system->IsAlive()) system->Simulate(dt);
}

void ParticleManager::Register(ParticleSystem& system) {
  if (std::find(_systems.begin(), _systems.end(), &system) == _systems.end()) _systems.push_back(&system);
}

void ParticleManager::Unregister(ParticleSystem& system) {
  auto it = std::find(_systems.begin(), _systems.end(), &system);
  if (it == _systems.end()) return;
  *it = _systems.back();
  _systems.pop_back();
}

}  // namespace Engine
