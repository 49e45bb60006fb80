#pragma once
// A pool user that places everything under one container node.
#include <vector>

#include "game/foundation/PoolManager.h"

namespace Pool {

class PoolObjectsManager {
 public:
  explicit PoolObjectsManager(Engine::Node* containerNode = nullptr) : container(containerNode) {}

  template <typename T>
  T* Create(const Engine::Assets::Prefab& templ, const glm::vec3& position, const glm::quat& rotation) {
    PoolManager* pool = PoolManager::Instance();
    return pool ? pool->PopOrCreate<T>(templ, position, rotation, container) : nullptr;
  }
  template <typename T>
  void Hide(std::vector<T*>* list, T* item) {
    if (PoolManager* pool = PoolManager::Instance()) pool->HideObject(item, list);
  }
  // Nothing to clear or reset: the container keeps no objects of its own.
  void Clear() {}
  void Reset() {}

  Engine::Node* container = nullptr;
};

}  // namespace Pool
