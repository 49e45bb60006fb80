/*
 * Builds and tears down the node tree and calls component hooks from flat lists, one per hook.
 * RunPendingStarts calls Start on queued components and then puts them in the lists their hook
 * bits select. Removal only blanks a slot, so a walk in progress keeps its indices, and
 * DispatchList squeezes the holes out afterwards. Destroy only queues a node; FlushDestroyed later
 * deactivates, marks and frees its subtree. Both queues keep a life id beside the raw pointer and
 * test it before using the pointer.
 */
#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace Engine {

Scene::Scene() = default;

Scene::~Scene() {
  _tearingDown = true;
  _routines.Clear();
  // OnDisable / OnDestroy run while the systems they talk to still exist.
  while (!_roots.empty()) DestroyNow(*_roots.back());
  _stagingHolder.clear();
  // Both lookup tables are emptied before the first system is freed, so FindSystem returns null
  // from a system's destructor instead of a dangling pointer.
  _systemsByType.clear();
  for (auto& stage : _stageSystems) stage.clear();
  while (!_systems.empty()) _systems.pop_back();  // newest first
}

Node& Scene::CreateNode(std::string name, Node* parent) {
  auto node = std::unique_ptr<Node>(new Node(*this, std::move(name)));
  Node& ref = *node;
  ref._parent = parent;
  if (parent) {
    parent->_children.push_back(std::move(node));
    // Takes the parent's effective state, so a node created under the staging root starts out
    // inactive in the hierarchy.
    ref._activeInHierarchy = parent->_activeInHierarchy;
  } else {
    _roots.push_back(std::move(node));
    ref._activeInHierarchy = true;
  }
  return ref;
}

// Created on first use and kept out of _roots, so Find and RootCount do not see it.
Node& Scene::StagingRoot() {
  if (!_staging) {
    auto node = std::unique_ptr<Node>(new Node(*this, "[staging]"));
    node->_activeSelf = false;
    node->_activeInHierarchy = false;
    _staging = node.get();
    _stagingHolder.push_back(std::move(node));
  }
  return *_staging;
}

// --- find -------------------------------------------------------------------------------

namespace {

// Consumes `path` from the right while climbing: for "a/b", "b" is compared with the node, then
// "a" with its parent. Running out of ancestors before names is a mismatch.
bool MatchesPathUpwards(const Node& node, std::string_view path, bool anchored) {
  // `node` matched the last name of `path`; check the names before it against its ancestors.
  const Node* current = &node;
  while (true) {
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (current->Name() != name) return false;
    // The first name of the path has matched; an anchored path also needs this node to be a root.
    if (slash == std::string_view::npos) return !anchored || current->Parent() == nullptr;
    path = path.substr(0, slash);
    current = current->Parent();
    if (!current) return false;
  }
}

Node* FindDepthFirst(Node& node, std::string_view leaf, std::string_view path, bool anchored) {
  // Prunes the whole subtree, so nodes below an inactive one are not found.
  if (!node.ActiveInHierarchy()) return nullptr;
  if (node.Name() == leaf && MatchesPathUpwards(node, path, anchored)) return &node;
  for (std::size_t i = 0; i < node.ChildCount(); ++i)
    if (Node* found = FindDepthFirst(*node.Child(i), leaf, path, anchored)) return found;
  return nullptr;
}

}  // namespace

// "/UI/Panel" becomes anchored with path "UI/Panel" and leaf "Panel"; only nodes named like the
// leaf get the upward check. An empty name or a lone "/" gives null.
Node* Scene::Find(std::string_view name) const {
  const bool anchored = !name.empty() && name.front() == '/';
  if (anchored) name.remove_prefix(1);
  if (name.empty()) return nullptr;
  const std::size_t slash = name.rfind('/');
  const std::string_view leaf = slash == std::string_view::npos ? name : name.substr(slash + 1);
  for (const auto& root : _roots)
    if (Node* found = FindDepthFirst(*root, leaf, name, anchored)) return found;
  return nullptr;
}

// --- destruction ------------------------------------------------------------------------

void Scene::Destroy(Node& node) {
  if (node._destroyPending || &node == _staging) return;
  node._destroyPending = true;
  _pendingDestroy.push_back({&node, node._lifeId});
}

void Scene::FlushDestroyed() {
  // OnDestroy may destroy more nodes; they go in the same flush.
  while (!_pendingDestroy.empty()) {
    // Swapping lets an OnDestroy hook append to _pendingDestroy without invalidating the loop over
    // the batch.
    _destroyBatch.swap(_pendingDestroy);
    for (const PendingDestroy& pending : _destroyBatch)
      if (detail::LifeTable::IsAlive(pending.id)) DestroyNow(*pending.node);
    _destroyBatch.clear();
  }
}

namespace {
// Children go before their parent, and a component that never awoke gets no OnDestroy.
void CallOnDestroy(Node& node) {
  for (std::size_t i = 0; i < node.ChildCount(); ++i) CallOnDestroy(*node.Child(i));
  for (std::size_t i = 0; i < node.ComponentCount(); ++i) {
    Component& component = node.ComponentAt(i);
    if (component.IsAwoken()) component.OnDestroy();
  }
}
}  // namespace

// The order matters. MarkDestroyed flags the whole subtree before the hooks run, so a Destroy on
// one of these nodes from OnDestroy is ignored instead of queued. The hooks run before the detach,
// while the node still has its parent and children.
void Scene::DestroyNow(Node& node) {
  if (node._activeInHierarchy) node.PropagateActivation(false);
  node._activeSelf = false;
  MarkDestroyed(node);
  CallOnDestroy(node);
  std::unique_ptr<Node> owned = node.DetachFromParent();
  owned.reset();
}

void Scene::MarkDestroyed(Node& node) {
  node._destroyPending = true;
  _routines.StopAllOf(node);
  // Queued starts of these components are skipped by their node's dead life id.
  for (auto& component : node._components) component->_destroyed = true;
  for (auto& child : node._children) MarkDestroyed(*child);
}

// --- dispatch lists ---------------------------------------------------------------------

void Scene::AddToLists(Component& component) {
  for (int list = 0; list < kListCount; ++list) {
    // Bit `list` of _hooks selects the list; a slot of 0 or more means already listed, so repeated
    // calls add no duplicates.
    if (!(component._hooks & (1u << list)) || component._listSlot[list] >= 0) continue;
    component._listSlot[list] = static_cast<int>(_lists[list].size());
    _lists[list].push_back(&component);
  }
}

void Scene::RemoveFromLists(Component& component) {
  for (int list = 0; list < kListCount; ++list) {
    const int slot = component._listSlot[list];
    if (slot < 0) continue;
    // Erasing here would shift later entries, breaking a running walk and the slots those
    // components have stored.
    _lists[list][slot] = nullptr;
    component._listSlot[list] = -1;
    _listHasHoles[list] = true;
  }
}

// Keeps the order: [A, null, B] becomes [A, B] and B's slot goes from 2 to 1. Must not run while
// the list is being walked.
void Scene::CompactList(int list) {
  auto& entries = _lists[list];
  std::size_t kept = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!entries[i]) continue;
    entries[i]->_listSlot[list] = static_cast<int>(kept);
    entries[kept++] = entries[i];
  }
  entries.resize(kept);
  _listHasHoles[list] = false;
}

void Scene::QueueStart(Component& component) {
  if (component._startQueued) return;
  component._startQueued = true;
  _startQueue.push_back({&component, component.GetNode().LifeId()});
}

void Scene::RunPendingStarts() {
  // Components enabled by a Start hook start next frame.
  _startBatch.swap(_startQueue);
  for (const PendingStart& pending : _startBatch) {
    // Must come before any use of pending.component, which died with its node if the id is dead.
    if (!detail::LifeTable::IsAlive(pending.nodeId)) continue;
    Component* component = pending.component;
    component->_startQueued = false;
    if (!component->_listed || component->_started) continue;
    component->_started = true;
    component->Start();
    // Checked again because Start itself may have changed _listed.
    if (component->_listed) AddToLists(*component);
  }
  _startBatch.clear();
}

void Scene::DispatchList(int list, void (Component::*hook)()) {
  auto& entries = _lists[list];
  ++_dispatching;
  // Components added during the walk wait for the next frame.
  const std::size_t count = entries.size();
  // Goes by index because a hook that adds a component can reallocate `entries`.
  for (std::size_t i = 0; i < count; ++i)
    if (Component* component = entries[i]; component && component->_enabled) (component->*hook)();
  // Only the outermost dispatch compacts, since an enclosing walk may still be using indices into
  // this list.
  if (--_dispatching == 0 && _listHasHoles[list]) CompactList(list);
}

void Scene::RunUpdate() { DispatchList(kUpdateList, &Component::Update); }
void Scene::RunFixedUpdate() { DispatchList(kFixedList, &Component::FixedUpdate); }
void Scene::RunLateUpdate() { DispatchList(kLateList, &Component::LateUpdate); }

// --- systems ----------------------------------------------------------------------------

std::size_t Scene::NextSystemTypeIndex() {
  // SystemTypeIndex caches the number per type, so a system type has the same index in every
  // scene.
  static std::size_t next = 0;
  return next++;
}

// A mask of 5 (binary 101) registers the system for stages 0 and 2. Within a stage, systems run in
// registration order.
void Scene::RegisterSystem(std::unique_ptr<SceneSystem> system, std::uint32_t stages) {
  for (int stage = 0; stage < static_cast<int>(FrameStage::Count); ++stage)
    if (stages & (1u << stage)) _stageSystems[stage].push_back(system.get());
  _systems.push_back(std::move(system));
}

void Scene::RunStage(FrameStage stage) {
  auto& systems = _stageSystems[static_cast<int>(stage)];
  // The size is read again on each pass, so a system registered for this stage during the loop
  // still runs in this call.
  for (std::size_t i = 0; i < systems.size(); ++i) systems[i]->RunStage(stage);
}

}  // namespace Engine
