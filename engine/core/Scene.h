#pragma once
// A tree of nodes and the per-frame machinery around it: hook dispatch lists, the start
// queue, deferred destruction, the routine scheduler and the engine systems (physics,
// tweens, animators, rendering, ...) that the frame loop steps.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Node.h"
#include "engine/loop/RoutineScheduler.h"

namespace Engine {

// The frame loop's phases in which engine systems take part, in frame order.
enum class FrameStage : std::uint8_t {
  Input,         // before anything else: pointer and key edges for the frame
  FixedStep,     // inside each fixed iteration, after FixedUpdate: physics, contacts
  Tweens,        // after Update
  Animation,     // after routines, before LateUpdate
  Rope,          // after LateUpdate
  Particles,     // after the rope
  Overlay,       // after deferred destruction: UI layout and its draw list
  Render,        // last: draws the scene, then the overlays
  Count
};

// An engine module that lives with a scene and runs in some frame stages.
class SceneSystem {
 public:
  virtual ~SceneSystem() = default;
  virtual void RunStage(FrameStage stage) = 0;
};

class Scene {
 public:
  Scene();
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // A new node, active, under `parent` (null: a new root). Components added to a node under
  // an inactive parent wake up when it activates.
  Node& CreateNode(std::string name, Node* parent = nullptr);
  // An always-inactive root under which prefabs are assembled before their components may
  // wake; move the finished tree out with SetParent.
  Node& StagingRoot();

  std::size_t RootCount() const { return _roots.size(); }
  Node* Root(std::size_t index) const { return _roots[index].get(); }

  // First active node, in hierarchy order, named `name`; a '/' path matches a chain of
  // names ending at the found node, a leading '/' anchors it at a root.
  Node* Find(std::string_view name) const;

  // Deferred: the node (and its subtree) is deactivated and destroyed after LateUpdate.
  void Destroy(Node& node);
  // Destroys every node pending destruction now (the frame loop calls it).
  void FlushDestroyed();

  // --- per-frame dispatch (the frame loop calls these) ----------------------------------
  void RunPendingStarts();
  void RunUpdate();
  void RunFixedUpdate();
  void RunLateUpdate();
  void RunStage(FrameStage stage);

  RoutineScheduler& Routines() { return _routines; }

  // Every component attached from now on gets Inject(container) before its Awake.
  void SetInjector(Di::Container* container) { _injector = container; }
  Di::Container* Injector() const { return _injector; }

  // --- systems --------------------------------------------------------------------------
  // The system of type T, created on first use as T(Scene&) and registered for T::kStages
  // (a bit mask of 1 << FrameStage).
  template <typename T>
  T& GetOrAddSystem() {
    const std::size_t index = SystemTypeIndex<T>();
    if (index >= _systemsByType.size()) _systemsByType.resize(index + 1, nullptr);
    if (!_systemsByType[index]) {
      auto system = std::make_unique<T>(*this);
      _systemsByType[index] = system.get();
      RegisterSystem(std::move(system), T::kStages);
    }
    return *static_cast<T*>(_systemsByType[index]);
  }
  template <typename T>
  T* FindSystem() const {
    const std::size_t index = SystemTypeIndex<T>();
    return index < _systemsByType.size() ? static_cast<T*>(_systemsByType[index]) : nullptr;
  }

  static constexpr std::uint32_t StageBit(FrameStage stage) {
    return 1u << static_cast<std::uint32_t>(stage);
  }

 private:
  friend class Node;
  friend class Component;

  enum List { kUpdateList, kFixedList, kLateList, kListCount };

  void AddToLists(Component& component);
  void RemoveFromLists(Component& component);
  void QueueStart(Component& component);
  void CompactList(int list);
  void DestroyNow(Node& node);
  void MarkDestroyed(Node& node);
  void RegisterSystem(std::unique_ptr<SceneSystem> system, std::uint32_t stages);
  void DispatchList(int list, void (Component::*hook)());

  static std::size_t NextSystemTypeIndex();
  template <typename T>
  static std::size_t SystemTypeIndex() {
    static const std::size_t index = NextSystemTypeIndex();
    return index;
  }

  std::vector<std::unique_ptr<SceneSystem>> _systems;  // creation order
  std::vector<SceneSystem*> _systemsByType;
  std::vector<SceneSystem*> _stageSystems[static_cast<int>(FrameStage::Count)];

  std::vector<std::unique_ptr<Node>> _roots;
  std::vector<std::unique_ptr<Node>> _stagingHolder;  // holds the staging root, if made
  Node* _staging = nullptr;
  Di::Container* _injector = nullptr;

  std::vector<Component*> _lists[kListCount];
  bool _listHasHoles[kListCount] = {};
  int _dispatching = 0;
  struct PendingStart {
    Component* component;
    detail::LifeTable::Id nodeId;  // the component dies with its node; checked before use
  };
  std::vector<PendingStart> _startQueue;
  std::vector<PendingStart> _startBatch;
  struct PendingDestroy {
    Node* node;
    detail::LifeTable::Id id;  // the node may already be gone with a destroyed ancestor
  };
  std::vector<PendingDestroy> _pendingDestroy;
  std::vector<PendingDestroy> _destroyBatch;

  RoutineScheduler _routines;
  bool _tearingDown = false;
};

}  // namespace Engine
