/*
 * Hands a mesh to the inherited particle system; without one, the call has no effect.
 */
#include "game/presentation/LootEffect.h"

#include "engine/render/ParticleSystem.h"

namespace Pool {

void LootEffect::Load(std::shared_ptr<const Engine::Mesh> mesh) {
  if (_particleSystem) _particleSystem->SetMesh(std::move(mesh));
}

}  // namespace Pool
