#pragma once
// The effect of one loot variant: a PoolEffect whose particles are drawn as the loot's mesh.
#include <memory>

#include "game/presentation/PoolEffect.h"

namespace Engine {
class Mesh;
}

namespace Pool {

class LootEffect : public PoolEffect {
 public:
  // The mesh each particle is drawn as (templates usually author it instead).
  void Load(std::shared_ptr<const Engine::Mesh> mesh);
};

}  // namespace Pool
