/*
 * Keeps a node's place in the tree, its lazily computed world pose and its components' activation
 * in step. Pose setters write local values and mark the subtree dirty; the world matrix and
 * rotation are rebuilt on the next read, pulling through the parent chain. SetActive and SetParent
 * reach components through PropagateActivation, and Attach joins the same path at EnableComponent.
 * Hooks run synchronously inside these calls, so state flags are set before a hook and tested
 * again after it.
 */
#include "engine/core/Node.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Log.h"
#include "engine/core/Rotation.h"
#include "engine/core/Scene.h"

namespace Engine {

Node::Node(Scene& scene, std::string name)
    : _scene(&scene), _name(std::move(name)), _lifeId(detail::LifeTable::Acquire()) {}

Node::~Node() {
  // Children first, so their weak handles die with them; components after.
  _children.clear();
  // The scene's lists hold raw pointers, so a listed component must leave them before it is freed.
  // No OnDisable runs on this path.
  for (auto& component : _components)
    if (component->_listed) _scene->RemoveFromLists(*component);
  _components.clear();
  detail::LifeTable::Release(_lifeId);
}

// --- activation -------------------------------------------------------------------------

void Node::SetActive(bool active) {
  if (_activeSelf == active || this == _scene->_staging) return;
  _activeSelf = active;
  // Under an inactive parent, SetActive(true) only stores the flag: nowActive stays false, equals
  // _activeInHierarchy, and no hook runs.
  const bool nowActive = active && (_parent ? _parent->_activeInHierarchy : true);
  if (nowActive != _activeInHierarchy) PropagateActivation(nowActive);
}

// Handles this node's components first, then its children. A hook may flip the state again; that
// nested call does its own walk, and both loops here stop once _activeInHierarchy no longer
// matches becameActive, so the outer walk does not overwrite the newer state.
void Node::PropagateActivation(bool becameActive) {
  _activeInHierarchy = becameActive;
  // Indexes, not iterators: hooks may add components or children.
  for (std::size_t i = 0; i < _components.size() && _activeInHierarchy == becameActive; ++i) {
    // Refers to the component, not to its slot, so it survives a hook that makes _components
    // reallocate.
    Component& component = *_components[i];
    if (becameActive) {
      // Awake runs once per component, even for a disabled one; only OnEnable waits for _enabled.
      if (!component._awoken) {
        component._awoken = true;
        component.Awake();
      }
      if (component._enabled && _activeInHierarchy) EnableComponent(component);
    } else {
      DisableComponent(component);
    }
  }
  if (!becameActive) _scene->_routines.StopAllOf(*this);
  for (std::size_t i = 0; i < _children.size() && _activeInHierarchy == becameActive; ++i) {
    Node& child = *_children[i];
    // A child switched off by itself is already inactive, as is its subtree. The second test skips
    // a child that a hook has already brought to the new state.
    if (child._activeSelf && child._activeInHierarchy != becameActive)
      child.PropagateActivation(becameActive);
  }
}

// _listed is the guard that keeps OnEnable and OnDisable paired. A component that has not started
// goes to the start queue instead of the dispatch lists.
void Node::EnableComponent(Component& component) {
  if (component._listed || component._destroyed) return;
  component._listed = true;
  component.OnEnable();
  if (!component._listed) return;  // OnEnable switched it off again
  if (component._started)
    _scene->AddToLists(component);
  else
    _scene->QueueStart(component);
}

void Node::DisableComponent(Component& component) {
  if (!component._listed) return;
  // Cleared before the hook, so an OnDisable that deactivates the node again returns at the guard
  // above.
  component._listed = false;
  _scene->RemoveFromLists(component);
  component.OnDisable();
}

// --- hierarchy --------------------------------------------------------------------------

int Node::SiblingIndex() const {
  const auto& siblings = _parent ? _parent->_children : _scene->_roots;
  for (std::size_t i = 0; i < siblings.size(); ++i)
    if (siblings[i].get() == this) return static_cast<int>(i);
  // Reached by the staging root, which is held in _stagingHolder and not in _roots.
  return -1;
}

// A node counts as its own child here; SetParent relies on that to refuse a node as its own
// parent.
bool Node::IsChildOf(const Node& ancestor) const {
  for (const Node* n = this; n; n = n->_parent)
    if (n == &ancestor) return true;
  return false;
}

// For C in R/A/B/C, the path from R is "A/B/C". The recursion also ends at a root and leaves out
// its name, so an ancestor that is not above this node gives the path below the root.
std::string Node::PathFrom(const Node& ancestor) const {
  if (this == &ancestor || !_parent) return {};
  const std::string parentPath = _parent->PathFrom(ancestor);
  return parentPath.empty() ? _name : parentPath + "/" + _name;
}

// Hands ownership to the caller, who must keep the pointer or the node dies. Leaves _parent
// unchanged and keeps the order of the remaining siblings.
std::unique_ptr<Node> Node::DetachFromParent() {
  auto& siblings = _parent                    ? _parent->_children
                   : this == _scene->_staging ? _scene->_stagingHolder
                                              : _scene->_roots;
  for (auto it = siblings.begin(); it != siblings.end(); ++it)
    if (it->get() == this) {
      std::unique_ptr<Node> self = std::move(*it);
      siblings.erase(it);
      return self;
    }
  return nullptr;
}

void Node::SetParent(Node* parent, bool keepWorldPose) {
  if (parent == _parent) return;
  if (parent && parent->IsChildOf(*this)) {
    Log::Error("cannot move node '" + _name + "' under its own descendant '" + parent->_name + "'");
    return;
  }
  if (this == _scene->_staging) return;
  // Read while _parent is still the old one, since the world pose is computed through it.
  const glm::vec3 worldPosition = Position();
  const glm::quat worldRotation = Rotation();
  const glm::vec3 worldScale = LossyScale();

  std::unique_ptr<Node> self = DetachFromParent();
  _parent = parent;
  (parent ? parent->_children : _scene->_roots).push_back(std::move(self));

  if (keepWorldPose) {
    if (parent) {
      _localPosition = glm::vec3(parent->WorldToLocal() * glm::vec4(worldPosition, 1.0f));
      _localRotation = glm::normalize(glm::inverse(parent->Rotation()) * worldRotation);
      const glm::vec3 parentScale = parent->LossyScale();
      // Under a parent of scale 2, a world scale of 6 becomes a local 3. A zero parent axis gives
      // 0 instead of a division by zero.
      _localScale = glm::vec3(parentScale.x != 0 ? worldScale.x / parentScale.x : 0,
                              parentScale.y != 0 ? worldScale.y / parentScale.y : 0,
                              parentScale.z != 0 ? worldScale.z / parentScale.z : 0);
    } else {
      _localPosition = worldPosition;
      _localRotation = worldRotation;
      _localScale = worldScale;
    }
  }
  _worldDirty = _rotationDirty = false;  // force the walk below to reach every descendant
  MarkWorldDirty();

  // Comes last so that hooks see the new parent and pose. This is also what wakes a tree moved out
  // of the staging root.
  const bool nowActive = _activeSelf && (parent ? parent->_activeInHierarchy : true);
  if (nowActive != _activeInHierarchy) PropagateActivation(nowActive);
}

// An empty path returns this node. The first child with a matching name is taken without
// backtracking: with two children "A", "A/B" searches only the first.
Node* Node::FindChild(std::string_view path) const {
  const Node* current = this;
  while (!path.empty() && current) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const Node* next = nullptr;
    for (const auto& child : current->_children)
      if (child->_name == part) {
        next = child.get();
        break;
      }
    current = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Node*>(current);
}

// --- transform --------------------------------------------------------------------------

void Node::MarkWorldDirty() {
  // Reading a world value also cleans it in every ancestor, so below a node dirty in both flags
  // everything is already dirty and the walk can stop.
  if (_worldDirty && _rotationDirty) return;
  _worldDirty = _rotationDirty = true;
  for (auto& child : _children) child->MarkWorldDirty();
}

void Node::SetLocalPosition(const glm::vec3& position) {
  _localPosition = position;
  MarkWorldDirty();
}

void Node::SetLocalRotation(const glm::quat& rotation) {
  _localRotation = glm::normalize(rotation);
  MarkWorldDirty();
}

void Node::SetLocalScale(const glm::vec3& scale) {
  _localScale = scale;
  MarkWorldDirty();
}

glm::vec3 Node::LocalEulerAngles() const { return QuatToEuler(_localRotation); }
void Node::SetLocalEulerAngles(const glm::vec3& degrees) { SetLocalRotation(EulerToQuat(degrees)); }

const glm::mat4& Node::LocalToWorld() const {
  if (_worldDirty) {
    // Scale applies first, then rotation, then translation: with scale 2, no rotation and position
    // (5, 0, 0), the local point (1, 0, 0) lands at (7, 0, 0).
    glm::mat4 local = glm::translate(glm::mat4(1.0f), _localPosition) * glm::mat4_cast(_localRotation);
    local = glm::scale(local, _localScale);
    _localToWorld = _parent ? _parent->LocalToWorld() * local : local;
    _worldDirty = false;
  }
  return _localToWorld;
}

glm::mat4 Node::WorldToLocal() const { return glm::inverse(LocalToWorld()); }

glm::vec3 Node::Position() const { return glm::vec3(LocalToWorld()[3]); }

void Node::SetPosition(const glm::vec3& position) {
  SetLocalPosition(_parent ? glm::vec3(_parent->WorldToLocal() * glm::vec4(position, 1.0f)) : position);
}

glm::quat Node::Rotation() const {
  if (_rotationDirty) {
    // Composed from quaternions because the matrix also carries scale. Normalizing stops rounding
    // errors from growing down a deep chain.
    _rotation = _parent ? glm::normalize(_parent->Rotation() * _localRotation) : _localRotation;
    _rotationDirty = false;
  }
  return _rotation;
}

void Node::SetRotation(const glm::quat& rotation) {
  SetLocalRotation(_parent ? glm::inverse(_parent->Rotation()) * rotation : rotation);
}

glm::vec3 Node::EulerAngles() const { return QuatToEuler(Rotation()); }
void Node::SetEulerAngles(const glm::vec3& degrees) { SetRotation(EulerToQuat(degrees)); }

void Node::SetPositionAndRotation(const glm::vec3& position, const glm::quat& rotation) {
  SetPosition(position);
  SetRotation(rotation);
}

// Not cached: each call walks up to the root.
glm::vec3 Node::LossyScale() const { return _parent ? _parent->LossyScale() * _localScale : _localScale; }

glm::vec3 Node::TransformPoint(const glm::vec3& local) const {
  return glm::vec3(LocalToWorld() * glm::vec4(local, 1.0f));
}

glm::vec3 Node::InverseTransformPoint(const glm::vec3& world) const {
  return glm::vec3(WorldToLocal() * glm::vec4(world, 1.0f));
}

// Uses rotation only, so scale and position do not affect the result and the length is kept.
glm::vec3 Node::TransformDirection(const glm::vec3& local) const { return Rotation() * local; }

glm::vec3 Node::Forward() const { return Rotation() * glm::vec3(0, 0, 1); }
glm::vec3 Node::Right() const { return Rotation() * glm::vec3(1, 0, 0); }
glm::vec3 Node::Up() const { return Rotation() * glm::vec3(0, 1, 0); }

// --- components -------------------------------------------------------------------------

Component& Node::AddComponent(std::unique_ptr<Component> component, std::uint8_t hooks) {
  Component& ref = *component;
  Attach(std::move(component), hooks);
  return ref;
}

void Node::Attach(std::unique_ptr<Component> component, std::uint8_t hooks) {
  Component& ref = *component;
  // Set before Inject and Awake, which may already use the node.
  ref._node = this;
  ref._hooks = hooks;
  _components.push_back(std::move(component));
  if (Di::Container* injector = _scene->Injector()) {
    ref._injected = true;
    ref.Inject(*injector);
  }
  // On an inactive node Awake waits for PropagateActivation.
  if (_activeInHierarchy) {
    ref._awoken = true;
    ref.Awake();
    if (ref._enabled && _activeInHierarchy) EnableComponent(ref);
  }
}

}  // namespace Engine
