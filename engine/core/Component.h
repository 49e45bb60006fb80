#pragma once
// Behaviour attached to a Node. The node owns its components; the scene calls their hooks.
//
// Lifecycle: Awake once, when the node is first active in the hierarchy (even if the
// component is disabled); OnEnable / OnDisable whenever "active and enabled" changes; Start
// once, before the first Update or FixedUpdate, at the start phase of the frame after the
// component was enabled; OnDestroy when the node is destroyed. Only components that override
// a per-frame hook are visited for it.
#include <cstdint>
#include <type_traits>

#include "engine/loop/RoutineScheduler.h"

namespace Engine {

class Node;
class Scene;
class Collider;
struct Collision;
namespace Di {
class Container;
}

// Which per-frame hooks a component type overrides.
enum HookBits : std::uint8_t {
  kHookUpdate = 1 << 0,
  kHookFixedUpdate = 1 << 1,
  kHookLateUpdate = 1 << 2,
};

class Component {
 public:
  Component() = default;
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  Node& GetNode() const { return *_node; }
  Scene& GetScene() const;

  bool IsEnabled() const { return _enabled; }
  void SetEnabled(bool enabled);
  // Enabled and on a node that is active in the hierarchy.
  bool IsActiveAndEnabled() const;
  // Awake has run (the node has been active at least once).
  bool IsAwoken() const { return _awoken; }

  // Lookups on the owning node (see Node).
  template <typename T> T* Get() const;
  template <typename T> T* GetInParent() const;
  template <typename T> T* GetInChildren(bool includeInactive = false) const;

  // Runs the routine now up to its first wait. Refused (invalid handle, warning logged) when
  // the node is inactive. The routine stops when the node is deactivated or destroyed.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();

  // Dependency injection: a component that needs services resolves them here. Called for
  // every component of a scene before Awake.
  virtual void Inject(Di::Container&) {}

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void LateUpdate() {}
  virtual void OnDestroy() {}

  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerStay(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnCollisionStay(const Collision&) {}
  virtual void OnCollisionExit(const Collision&) {}

 private:
  friend class Node;
  friend class Scene;
  friend class Di::Container;  // marks components it injected

  Node* _node = nullptr;
  std::uint8_t _hooks = 0;
  bool _enabled = true;
  bool _awoken = false;
  bool _started = false;
  bool _startQueued = false;
  bool _listed = false;  // in the scene's per-frame lists
  bool _destroyed = false;
  bool _injected = false;  // Inject ran (from the scene's injector or Container::InjectScene)
  // Slot in each per-frame list, -1 when absent.
  int _listSlot[3] = {-1, -1, -1};
};

namespace detail {
// Detects overridden hooks: &T::Update names Component::Update unless some class between
// Component and T declares its own.
template <typename T>
constexpr std::uint8_t HooksOf() {
  std::uint8_t hooks = 0;
  if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) hooks |= kHookUpdate;
  if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>)
    hooks |= kHookFixedUpdate;
  if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>)
    hooks |= kHookLateUpdate;
  return hooks;
}
}  // namespace detail

}  // namespace Engine
