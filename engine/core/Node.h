#pragma once
// The scene object and its transform in one: name, tag, layer, active flag, parent and
// ordered children, local and world pose, components. The scene owns root nodes, nodes own
// their children and components; nobody deletes a node by hand (Scene::Destroy).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Weak.h"

namespace Engine {

class Scene;

class Node {
 public:
  ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  // --- identity -------------------------------------------------------------------------
  const std::string& Name() const { return _name; }
  void SetName(std::string name) { _name = std::move(name); }
  const std::string& Tag() const { return _tag; }
  void SetTag(std::string tag) { _tag = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return _tag == tag; }
  int Layer() const { return _layer; }
  void SetLayer(int layer) { _layer = layer; }
  Scene& GetScene() const { return *_scene; }
  detail::LifeTable::Id LifeId() const { return _lifeId; }
  // Destroy() was called; the node stays readable until the end of the frame.
  bool IsDestroyPending() const { return _destroyPending; }

  // --- activation -----------------------------------------------------------------------
  bool ActiveSelf() const { return _activeSelf; }
  bool ActiveInHierarchy() const { return _activeInHierarchy; }
  // Runs OnEnable/OnDisable (and Awake on first activation) synchronously, for this node and
  // every descendant whose hierarchy state changes.
  void SetActive(bool active);

  // --- hierarchy ------------------------------------------------------------------------
  Node* Parent() const { return _parent; }
  std::size_t ChildCount() const { return _children.size(); }
  Node* Child(std::size_t index) const { return _children[index].get(); }
  int SiblingIndex() const;
  // Moves this node under `parent` (null: a scene root). keepWorldPose keeps the world
  // position and rotation; otherwise the local pose is kept.
  void SetParent(Node* parent, bool keepWorldPose = true);
  // Direct child by name, or a '/'-separated path of names below this node.
  Node* FindChild(std::string_view path) const;
  bool IsChildOf(const Node& ancestor) const;
  // A path from `ancestor` (exclusive) to this node, "A/B/C"; empty for the ancestor itself.
  std::string PathFrom(const Node& ancestor) const;

  // --- transform ------------------------------------------------------------------------
  const glm::vec3& LocalPosition() const { return _localPosition; }
  const glm::quat& LocalRotation() const { return _localRotation; }
  const glm::vec3& LocalScale() const { return _localScale; }
  void SetLocalPosition(const glm::vec3& position);
  void SetLocalRotation(const glm::quat& rotation);
  void SetLocalScale(const glm::vec3& scale);
  glm::vec3 LocalEulerAngles() const;
  void SetLocalEulerAngles(const glm::vec3& degrees);

  glm::vec3 Position() const;
  void SetPosition(const glm::vec3& position);
  glm::quat Rotation() const;
  void SetRotation(const glm::quat& rotation);
  glm::vec3 EulerAngles() const;
  void SetEulerAngles(const glm::vec3& degrees);
  void SetPositionAndRotation(const glm::vec3& position, const glm::quat& rotation);
  // World scale ignoring shear (product of local scales).
  glm::vec3 LossyScale() const;

  const glm::mat4& LocalToWorld() const;
  glm::mat4 WorldToLocal() const;
  glm::vec3 TransformPoint(const glm::vec3& local) const;
  glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
  glm::vec3 TransformDirection(const glm::vec3& local) const;

  glm::vec3 Forward() const;  // +Z
  glm::vec3 Right() const;    // +X
  glm::vec3 Up() const;       // +Y

  // --- components -----------------------------------------------------------------------
  template <typename T, typename... Args>
  T& AddComponent(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *component;
    Attach(std::move(component), detail::HooksOf<T>());
    return ref;
  }
  // For the component registry, which creates components by type name.
  Component& AddComponent(std::unique_ptr<Component> component, std::uint8_t hooks);

  template <typename T>
  T* Get() const {
    for (const auto& c : _components)
      if (auto* typed = dynamic_cast<T*>(c.get())) return typed;
    return nullptr;
  }
  // Self first, then ancestors.
  template <typename T>
  T* GetInParent() const {
    for (const Node* n = this; n; n = n->_parent)
      if (T* found = n->Get<T>()) return found;
    return nullptr;
  }
  // Self first, then descendants depth-first; inactive nodes are skipped unless asked.
  template <typename T>
  T* GetInChildren(bool includeInactive = false) const {
    if (!includeInactive && !_activeInHierarchy) return nullptr;
    if (T* found = Get<T>()) return found;
    for (const auto& child : _children)
      if (T* found = child->GetInChildren<T>(includeInactive)) return found;
    return nullptr;
  }
  template <typename T>
  void GetAllInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !_activeInHierarchy) return;
    for (const auto& c : _components)
      if (auto* typed = dynamic_cast<T*>(c.get())) out.push_back(typed);
    for (const auto& child : _children) child->GetAllInChildren<T>(out, includeInactive);
  }
  std::size_t ComponentCount() const { return _components.size(); }
  Component& ComponentAt(std::size_t index) const { return *_components[index]; }

 private:
  friend class Scene;
  friend class Component;
  friend class RoutineScheduler;
  Node(Scene& scene, std::string name);

  void Attach(std::unique_ptr<Component> component, std::uint8_t hooks);
  void PropagateActivation(bool becameActive);
  void EnableComponent(Component& component);
  void DisableComponent(Component& component);
  void MarkWorldDirty();
  std::unique_ptr<Node> DetachFromParent();

  Scene* _scene;
  std::string _name;
  std::string _tag = "Untagged";
  int _layer = 0;
  bool _activeSelf = true;
  bool _activeInHierarchy = false;
  bool _destroyPending = false;
  Node* _parent = nullptr;
  std::vector<std::unique_ptr<Node>> _children;
  std::vector<std::unique_ptr<Component>> _components;
  int _routineCount = 0;  // routines owned by this node's components (skip stop scans)

  glm::vec3 _localPosition{0.0f};
  glm::quat _localRotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 _localScale{1.0f};
  mutable glm::mat4 _localToWorld{1.0f};
  mutable glm::quat _rotation{1.0f, 0.0f, 0.0f, 0.0f};  // world rotation, kept like the matrix
  // Each flag on its own: a node dirty in one has only descendants dirty in it too.
  mutable bool _worldDirty = true;
  mutable bool _rotationDirty = true;

  detail::LifeTable::Id _lifeId;
};

// --- Weak ---------------------------------------------------------------------------------
namespace detail {
inline LifeTable::Id LifeIdOf(const Node* node) { return node ? node->LifeId() : LifeTable::Id{}; }
inline LifeTable::Id LifeIdOf(const Component* component) {
  return component ? component->GetNode().LifeId() : LifeTable::Id{};
}
}  // namespace detail

template <typename T>
Weak<T>::Weak(T* object) : _object(object), _id(detail::LifeIdOf(object)) {}

// --- Component lookups -------------------------------------------------------------------
template <typename T> T* Component::Get() const { return _node->Get<T>(); }
template <typename T> T* Component::GetInParent() const { return _node->GetInParent<T>(); }
template <typename T> T* Component::GetInChildren(bool includeInactive) const {
  return _node->GetInChildren<T>(includeInactive);
}

}  // namespace Engine
