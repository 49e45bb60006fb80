#pragma once
// A loaded node tree that can be instantiated any number of times (pools make many clones).
// Loading checks everything it can: keys, types, layers, component types, field types,
// references inside the tree, nested prefabs (and cycles of them), so bad data stops the game
// at start, not at the first spawn. The file format is in engine/assets/README.md.
#include <cstddef>
#include <memory>
#include <string>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>

#include "engine/assets/LoadContext.h"
#include "engine/assets/NodeDescription.h"
#include "engine/core/Scene.h"

namespace Engine::Assets {

class ComponentRegistry;

class Prefab {
 public:
  // The built-in loader (AssetDatabase::Load<Prefab>). Needs the database's component
  // registry.
  static std::shared_ptr<Prefab> FromJson(const nlohmann::json& json, LoadContext& context);

  // A new tree: built under the scene's staging root (inactive), fields read, references
  // resolved into the new tree, then moved under `parent` (null: a scene root) at the world
  // `position` and `rotation` — only then do its components wake (Awake, OnEnable), with
  // every field already set. The new root takes the prefab's name.
  Node& Instantiate(Scene& scene, ComponentRegistry& registry, const glm::vec3& position,
                    const glm::quat& rotation, Node* parent = nullptr) const;
  // The same, keeping the authored local pose of the root.
  Node& Instantiate(Scene& scene, ComponentRegistry& registry, Node* parent = nullptr) const;

  const std::string& Name() const { return _root.name; }
  const std::string& File() const { return _context.File(); }
  // Nodes in one instance, nested prefabs included.
  std::size_t NodeCount() const { return _nodeCount; }
  const detail::NodeDescription& Description() const { return _root; }
  const LoadContext& Context() const { return _context; }

  Prefab(LoadContext context, std::shared_ptr<const nlohmann::json> json)
      : _context(std::move(context)), _json(std::move(json)) {}

 private:
  // Builds the tree under the staging root with references resolved; the caller moves it.
  // `checked`: the trial build at load used this registry.
  Node& BuildStaged(Scene& scene, const ComponentRegistry& registry, bool checked) const;

  LoadContext _context;                         // file name and database, for fields read at instantiation
  std::shared_ptr<const nlohmann::json> _json;  // the component descriptions point into it
  detail::NodeDescription _root;
  std::size_t _nodeCount = 0;
};

}  // namespace Engine::Assets
