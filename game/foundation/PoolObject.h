#pragma once
// Base of every pooled kind (floors, officers, loot, effects, ...). A pooled object is cloned
// from a prefab the first time its template is asked for, switched off instead of destroyed
// when it is done, and switched on and moved on the next request for the same template.
// Its group is its name, which the pool sets to the template's name.
#include <string>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Node.h"

namespace Pool {

class PoolManager;

class PoolObject : public Engine::Component {
 public:
  // The group key: the object's current name.
  const std::string& Group() const { return GetNode().Name(); }
  Engine::Node& Transform() const { return GetNode(); }
  glm::vec3 Position() const { return GetNode().Position(); }
  void SetPosition(const glm::vec3& position) { GetNode().SetPosition(position); }
  glm::quat Rotation() const { return GetNode().Rotation(); }
  void SetRotation(const glm::quat& rotation) { GetNode().SetRotation(rotation); }
  // Idle in its group's queue (between Push and the next Pop).
  bool IsInPool() const { return _inPool; }

  // Taken from the pool (new or reused), already in place: switches the object on.
  virtual void OnPop() { GetNode().SetActive(true); }
  // Given back: switches the object off.
  virtual void OnPush() { GetNode().SetActive(false); }
  // Gives this object back to PoolManager::Instance() under its own name.
  virtual void Push();
  // Back to the start state of a run (a restart without rebuilding the level).
  virtual void Reset() {}

  // Re-parents under `parent` (keeping the world pose through the move), then sets the world
  // position, then the world rotation.
  void SetTransform(const glm::vec3& position, const glm::quat& rotation, Engine::Node* parent);

 private:
  friend class PoolManager;
  bool _inPool = false;
};

}  // namespace Pool
