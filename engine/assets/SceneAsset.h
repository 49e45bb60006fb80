#pragma once
// A loaded scene file: { "nodes": [ ...nodes... ], "settings": { ... } }. Nodes use the
// prefab format; references in a scene start at its top-level nodes ("@Level/Start").
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/LoadContext.h"
#include "engine/assets/NodeDescription.h"
#include "engine/core/Scene.h"

namespace Engine::Assets {

class ComponentRegistry;

class SceneAsset {
 public:
  // The built-in loader (AssetDatabase::Load<SceneAsset>); checked like a prefab.
  static std::shared_ptr<SceneAsset> FromJson(const nlohmann::json& json, LoadContext& context);

  // Called with the staged top-level nodes once every field is read and every reference
  // resolved, before any component wakes: the moment a composition root installs and injects.
  // May throw (an AssetError of a start-up check): the staged nodes are then destroyed.
  using BeforeWake = std::function<void(const std::vector<Node*>& roots)>;

  // Builds every node under the staging root, reads all fields and resolves references, then
  // moves the top-level nodes out in file order; their components wake only then. Returns the
  // new top-level nodes.
  std::vector<Node*> Instantiate(Scene& scene, ComponentRegistry& registry,
                                 const BeforeWake& beforeWake = {}) const;

  const std::vector<detail::NodeDescription>& Nodes() const { return _nodes; }
  // The file's "settings" object, or null: scene-wide options read by whoever needs them.
  const nlohmann::json* Settings() const { return _settings; }
  const std::string& File() const { return _context.File(); }

  SceneAsset(LoadContext context, std::shared_ptr<const nlohmann::json> json)
      : _context(std::move(context)), _json(std::move(json)) {}

 private:
  LoadContext _context;
  std::shared_ptr<const nlohmann::json> _json;
  std::vector<detail::NodeDescription> _nodes;
  const nlohmann::json* _settings = nullptr;
};

}  // namespace Engine::Assets
