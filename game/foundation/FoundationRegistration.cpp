/*
 * Ties the type names used in authored data to the pool's component classes; a name changed here
 * must change in that data too.
 */
#include "game/foundation/FoundationRegistration.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/FieldReader.h"
#include "game/foundation/PoolManager.h"
#include "game/foundation/PoolObject.h"

namespace Game {

void RegisterFoundationComponents(Engine::Assets::ComponentRegistry& components) {
  components.Register<Pool::PoolManager>("PoolManager");
  components.Register<Pool::PoolObject>("PoolObject");
}

}  // namespace Game
