/*
 * Recycles scene objects through per-group queues of weak references. Instantiate clones a prefab
 * and names it after the template, Push files an object under its group, and PopErased hands the
 * oldest live one back to the typed templates in the header. An object's _inPool flag is true
 * while it waits in a queue, and both sides must keep it in step. A component registry has to be
 * set or injected before anything can be cloned.
 */
#include "game/foundation/PoolManager.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Scene.h"
#include "engine/di/Container.h"

namespace Pool {

PoolManager* PoolManager::s_instance = nullptr;

void PoolManager::Awake() { s_instance = this; }

void PoolManager::OnDestroy() {
  // A newer pool may already have taken over in Awake; its pointer must stay.
  if (s_instance == this) s_instance = nullptr;
}

void PoolManager::Inject(Engine::Di::Container& container) {
  // A registry set by hand wins over the container's.
  if (!_registry) _registry = container.TryResolve<Engine::Assets::ComponentRegistry>();
}

PoolObject* PoolManager::PopErased(std::string_view group) {
  auto it = _objects.find(group);
  if (it == _objects.end()) return nullptr;
  auto& queue = it->second;
  // Queued references may have died or be about to: these are discarded until a live object turns
  // up or the queue runs dry.
  while (!queue.empty()) {
    PoolObject* object = queue.front().Get();
    queue.pop_front();
    if (object && !object->GetNode().IsDestroyPending()) {
      // Cleared on the way out, or the next Push would take the object for idle and never queue
      // it.
      object->_inPool = false;
      return object;
    }
  }
  return nullptr;
}

void PoolManager::Push(std::string_view group, PoolObject& value) {
  // Runs before the idle check, so a repeated push still switches the object off.
  value.OnPush();
  if (value._inPool) return;  // already idle: queuing it again would hand it out twice
  value._inPool = true;
  auto it = _objects.find(group);
  if (it == _objects.end())
    it = _objects.emplace(std::string(group), std::deque<Engine::Weak<PoolObject>>()).first;
  it->second.emplace_back(&value);
}

void PoolManager::Load(const Engine::Assets::Prefab& templ, int count, Engine::Node* parent) {
  // Clones go straight to Push without OnPop. A count of 0 or less creates nothing.
  for (int i = 0; i < count; ++i)
    if (PoolObject* object =
            CreateObject<PoolObject>(templ, glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f), parent))
      Push(object->Group(), *object);
}

std::size_t PoolManager::IdleCount(std::string_view group) const {
  auto it = _objects.find(group);
  // Counts queue entries without checking whether their objects are still alive.
  return it == _objects.end() ? 0 : it->second.size();
}

Engine::Node* PoolManager::Instantiate(const Engine::Assets::Prefab& templ, const glm::vec3& position,
                                       const glm::quat& rotation, Engine::Node* parent) {
  if (!_registry) {
    Engine::Log::Error("PoolManager: no component registry to clone '" + templ.File() + "' with");
    return nullptr;
  }
  Engine::Node& node = templ.Instantiate(GetScene(), *_registry, position, rotation, parent);
  node.SetName(templ.Name());  // the group key, whatever the engine names clones
  ++_created;
  return &node;
}

// Reached when a clone's root lacks the requested type; the caller gets null, so the clone is
// disposed of here.
void PoolManager::MissingKind(const Engine::Assets::Prefab& templ, Engine::Node& clone) {
  Engine::Log::Error("pool template '" + templ.File() +
                     "' has no component of the kind asked for on its root");
  // Not a usable pooled object: if it is pooled at all, file it; otherwise it must not linger.
  if (PoolObject* pooled = clone.Get<PoolObject>())
    Push(pooled->Group(), *pooled);
  else
    GetScene().Destroy(clone);
}

}  // namespace Pool
