#include "engine/assets/Prefab.h"

#include "engine/assets/TreeBuilder.h"

namespace Engine::Assets {

std::shared_ptr<Prefab> Prefab::FromJson(const nlohmann::json& json, LoadContext& context) {
  const ComponentRegistry* registry = context.Database().Components();
  if (!registry)
    context.Fail("",
                 "cannot load a prefab: the asset database has no component registry "
                 "(AssetDatabase::SetComponentRegistry)");
  // The prefab shares the document: component descriptions point into it for its whole life.
  auto prefab = std::make_shared<Prefab>(context, context.Database().ShareJson(context.AssetPath(), json));
  detail::ParseNode(*prefab->_json, prefab->_context, JsonPath(), prefab->_root, prefab->_nodeCount);
  // A trial build in a scratch scene reads every field and resolves every reference now, so a
  // bad field fails at load, not at the first spawn. Nothing wakes: it stays under staging.
  Scene scratch;
  prefab->BuildStaged(scratch, *registry, false);
  return prefab;
}

Node& Prefab::BuildStaged(Scene& scene, const ComponentRegistry& registry, bool checked) const {
  Node& staging = scene.StagingRoot();
  const std::size_t before = staging.ChildCount();
  detail::TreeBuilder builder(scene, registry, checked);
  try {
    Node& root = builder.Build(_root, staging, _context, nullptr, false);
    builder.ResolveReferences();
    return root;
  } catch (...) {
    // Drop the half-built tree; it never woke, so nothing saw it.
    if (staging.ChildCount() > before) scene.Destroy(*staging.Child(staging.ChildCount() - 1));
    throw;
  }
}

Node& Prefab::Instantiate(Scene& scene, ComponentRegistry& registry, const glm::vec3& position,
                          const glm::quat& rotation, Node* parent) const {
  Node& root = BuildStaged(scene, registry, &registry == _context.Database().Components());
  // The pose is set while the tree is still asleep, so Awake already sees it.
  if (parent) {
    root.SetLocalPosition(parent->InverseTransformPoint(position));
    root.SetLocalRotation(glm::inverse(parent->Rotation()) * rotation);
  } else {
    root.SetLocalPosition(position);
    root.SetLocalRotation(rotation);
  }
  root.SetParent(parent, false);
  return root;
}

Node& Prefab::Instantiate(Scene& scene, ComponentRegistry& registry, Node* parent) const {
  Node& root = BuildStaged(scene, registry, &registry == _context.Database().Components());
  root.SetParent(parent, false);
  return root;
}

}  // namespace Engine::Assets
