#pragma once
// The object pool: idle pooled objects in first-in-first-out queues keyed by group (the
// template's name). Starts empty, grows on demand, never destroys or trims. Templates are
// prefabs; a clone takes the prefab's name, so every clone of a template shares its group.
// Different templates must therefore have different names.
//
// Users take objects only through PopOrCreate, keep them in lists and give them back with
// ClearList (or Push). Pushing an object that is already idle only switches it off again: it
// is never queued twice, so one object is never handed out twice.
//
// One per scene (a component); users reach it through Instance().
#include <cstddef>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Prefab.h"
#include "engine/core/Log.h"
#include "engine/core/Weak.h"
#include "game/foundation/PoolObject.h"

namespace Engine::Assets {
class ComponentRegistry;
}

namespace Pool {

class PoolManager : public Engine::Component {
 public:
  // Set when the pool is created (Awake); null once it is destroyed.
  static PoolManager* Instance() { return s_instance; }

  // The registry clones are built with. Inject takes it from the container when bound.
  void SetComponentRegistry(Engine::Assets::ComponentRegistry& registry) { _registry = &registry; }
  void Inject(Engine::Di::Container& container) override;

  // The oldest idle object of the template's group, moved into place, or a new clone; OnPop
  // runs in both cases after the object is in place. Null only when a clone lacks a T (an
  // authoring error, logged).
  template <typename T>
  T* PopOrCreate(const Engine::Assets::Prefab& templ, const glm::vec3& position, const glm::quat& rotation,
                 Engine::Node* parent) {
    T* object = Pop<T>(templ.Name());
    if (object)
      object->SetTransform(position, rotation, parent);
    else
      object = CreateObject<T>(templ, position, rotation, parent);
    if (object) object->OnPop();
    return object;
  }
  template <typename T>
  T* PopOrCreate(const Engine::Assets::Prefab& templ, Engine::Node* parent) {
    return PopOrCreate<T>(templ, glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f), parent);
  }

  // The oldest idle object of `group` (still inactive, not moved), or null when the group
  // has none. Idle objects destroyed meanwhile are dropped. Creates no queue.
  template <typename T>
  T* Pop(std::string_view group) {
    PoolObject* object = PopErased(group);
    if (!object) return nullptr;
    if (T* typed = dynamic_cast<T*>(object)) return typed;
    // Two templates of different kinds under one name: hand out nothing of the wrong kind.
    Engine::Log::Error("pool group '" + std::string(group) + "' holds an object of another kind");
    Push(group, *object);
    return nullptr;
  }

  // A new clone of `templ` at the world pose under `parent`, named like the template. Its
  // components wake as it is placed; OnPop is the caller's (PopOrCreate's) to run.
  template <typename T>
  T* CreateObject(const Engine::Assets::Prefab& templ, const glm::vec3& position, const glm::quat& rotation,
                  Engine::Node* parent) {
    Engine::Node* node = Instantiate(templ, position, rotation, parent);
    if (!node) return nullptr;
    if (T* typed = node->Get<T>()) return typed;
    MissingKind(templ, *node);
    return nullptr;
  }

  // Switches the object off and files it at the back of `group`'s queue.
  void Push(std::string_view group, PoolObject& value);

  // Pre-fills the pool with `count` idle clones at the origin under `parent`.
  void Load(const Engine::Assets::Prefab& templ, int count, Engine::Node* parent);

  // Pushes every item in list order, then empties the list. Null list: nothing.
  template <typename T>
  void ClearList(std::vector<T*>* list) {
    if (!list) return;
    for (T* item : *list)
      if (item) item->Push();
    list->clear();
  }
  template <typename T>
  void ClearList(std::vector<T*>& list) {
    ClearList(&list);
  }

  // Removes `item` from `list` and pushes it; nothing without an item or a list.
  template <typename T>
  void HideObject(T* item, std::vector<T*>* list) {
    if (!item || !list) return;
    for (auto it = list->begin(); it != list->end(); ++it)
      if (*it == item) {
        list->erase(it);
        break;
      }
    item->Push();
  }

  // Idle objects of `group` (destroyed ones included until they are dequeued).
  std::size_t IdleCount(std::string_view group) const;
  bool HasGroup(std::string_view group) const { return _objects.find(group) != _objects.end(); }
  // Clones made since the pool was created: a warm rebuild adds none.
  std::size_t CreatedCount() const { return _created; }

  void Awake() override;
  void OnDestroy() override;

 private:
  static PoolManager* s_instance;

  PoolObject* PopErased(std::string_view group);
  Engine::Node* Instantiate(const Engine::Assets::Prefab& templ, const glm::vec3& position,
                            const glm::quat& rotation, Engine::Node* parent);
  void MissingKind(const Engine::Assets::Prefab& templ, Engine::Node& clone);

  Engine::Assets::ComponentRegistry* _registry = nullptr;
  std::map<std::string, std::deque<Engine::Weak<PoolObject>>, std::less<>> _objects;
  std::size_t _created = 0;
};

}  // namespace Pool
