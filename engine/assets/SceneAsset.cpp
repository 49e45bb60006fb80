/*
 * Turns a scene's JSON into node descriptions, then builds live nodes from them on request.
 * Loading parses the nodes and tries them out in a throwaway scene, and instantiating repeats that
 * build in the caller's scene. Both builds share one helper that stages the nodes under a
 * temporary holder, which is destroyed once the top-level nodes have moved out or a step has
 * thrown.
 */
#include "engine/assets/SceneAsset.h"

#include "engine/assets/TreeBuilder.h"

namespace Engine::Assets {

namespace {
// Builds every top-level node under one staging holder, so "@Name/..." finds them all;
// returns the holder.
Node& BuildUnderHolder(Scene& scene, const ComponentRegistry& registry, const LoadContext& context,
                       const std::vector<detail::NodeDescription>& nodes, bool checked) {
  Node& holder = scene.CreateNode(context.AssetPath(), &scene.StagingRoot());
  try {
    detail::TreeBuilder builder(scene, registry, checked);
    for (const detail::NodeDescription& node : nodes) builder.Build(node, holder, context, &holder, true);
    builder.ResolveReferences();
  } catch (...) {
    // Destroying the holder takes the half-built nodes with it, so a failed build leaves nothing
    // in the scene.
    scene.Destroy(holder);
    throw;
  }
  return holder;
}
}  // namespace

std::shared_ptr<SceneAsset> SceneAsset::FromJson(const nlohmann::json& json, LoadContext& context) {
  const ComponentRegistry* registry = context.Database().Components();
  if (!registry)
    context.Fail("",
                 "cannot load a scene: the asset database has no component registry "
                 "(AssetDatabase::SetComponentRegistry)");
  auto asset = std::make_shared<SceneAsset>(context, context.Database().ShareJson(context.AssetPath(), json));
  const JsonPath root;
  // Read from the asset's own JSON, not the argument: the node descriptions and _settings keep raw
  // pointers into it, and _json keeps it alive for them.
  FieldReader fields(*asset->_json, asset->_context, root);
  const nlohmann::json* nodes = fields.Take("nodes");
  if (!nodes) fields.Fail(root, "missing required field \"nodes\" (the scene's top-level nodes)");
  const JsonPath nodesPath(root, "nodes");
  if (!nodes->is_array())
    fields.Fail(nodesPath, "expected an array of nodes, found " + detail::Describe(*nodes));
  asset->_nodes.resize(nodes->size());
  std::size_t nodeCount = 0;
  for (std::size_t i = 0; i < nodes->size(); ++i)
    detail::ParseNode((*nodes)[i], asset->_context, JsonPath(nodesPath, i), asset->_nodes[i], nodeCount);
  if (const nlohmann::json* settings = fields.Take("settings")) {
    if (!settings->is_object())
      fields.Fail(JsonPath(root, "settings"), "expected an object, found " + detail::Describe(*settings));
    asset->_settings = settings;
  }
  fields.CheckUnknownKeys();

  Scene scratch;  // a trial build: every field and reference checked at load
  BuildUnderHolder(scratch, *registry, asset->_context, asset->_nodes, false);
  return asset;
}

std::vector<Node*> SceneAsset::Instantiate(Scene& scene, ComponentRegistry& registry,
                                           const BeforeWake& beforeWake) const {
  // The trial build vouches for one registry, compared by address; with a different one the build
  // runs unchecked and gathers its error details again.
  Node& holder =
      BuildUnderHolder(scene, registry, _context, _nodes, &registry == _context.Database().Components());
  // Collected before any node moves, because SetParent takes children off the holder and would
  // shift the indices.
  std::vector<Node*> roots;
  roots.reserve(holder.ChildCount());
  for (std::size_t i = 0; i < holder.ChildCount(); ++i) roots.push_back(holder.Child(i));
  if (beforeWake) {
    try {
      beforeWake(roots);
    } catch (...) {
      scene.Destroy(holder);
      throw;
    }
  }
  // Every field of every node is set by now; components wake as their roots move out.
  for (Node* root : roots) root->SetParent(nullptr, false);
  scene.Destroy(holder);
  return roots;
}

}  // namespace Engine::Assets
