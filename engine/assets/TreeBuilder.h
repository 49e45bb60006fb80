#pragma once
// Internal: parses authored node trees into descriptions and builds scene nodes from them.
#include <vector>

#include "engine/assets/FieldReader.h"
#include "engine/assets/NodeDescription.h"
#include "engine/core/Scene.h"

namespace Engine::Assets::detail {

// Reads one node object (or a prefab instance) at `where` into `out`; adds the nodes it
// stands for to `nodeCount`. Component types are checked against the database's registry.
void ParseNode(const nlohmann::json& json, const LoadContext& context, const JsonPath& where,
               NodeDescription& out, std::size_t& nodeCount, int depth = 0);

// Deeper trees are refused rather than risking the stack on a runaway file.
inline constexpr int kMaxNodeDepth = 256;

// Builds trees from descriptions under inactive parents, then fills in their references.
class TreeBuilder {
 public:
  // `checked`: the descriptions already passed a trial build with this registry, so field
  // readers may skip bookkeeping that only error messages need.
  TreeBuilder(Scene& scene, const ComponentRegistry& registry, bool checked = false)
      : _scene(scene), _registry(registry), _checked(checked) {}

  // The node for `description` under `parent`: components added, fields read. `fileRoot` is
  // what "@" means for the description's file (null: the new node itself); `rootIsScene`
  // when that is a scene's holder of top-level nodes.
  Node& Build(const NodeDescription& description, Node& parent, const LoadContext& context, Node* fileRoot,
              bool rootIsScene);
  // Fills in every reference read so far; throws AssetError for one that finds nothing.
  void ResolveReferences();

 private:
  Scene& _scene;
  const ComponentRegistry& _registry;
  bool _checked;
  std::vector<PendingReference> _references;
};

}  // namespace Engine::Assets::detail
