#include "game/foundation/PoolObject.h"

#include "engine/core/Log.h"
#include "game/foundation/PoolManager.h"

namespace Pool {

void PoolObject::Push() {
  if (PoolManager* pool = PoolManager::Instance()) {
    pool->Push(Group(), *this);
  } else {
    // No pool in the scene: the object is still switched off, as a push promises.
    Engine::Log::Error("PoolObject '" + Group() + "' pushed without a PoolManager in the scene");
    OnPush();
  }
}

void PoolObject::SetTransform(const glm::vec3& position, const glm::quat& rotation, Engine::Node* parent) {
  Engine::Node& node = GetNode();
  node.SetParent(parent, true);
  node.SetPosition(position);
  node.SetRotation(rotation);
}

}  // namespace Pool
