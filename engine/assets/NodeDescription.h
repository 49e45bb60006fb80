#pragma once
// The parsed form of an authored node tree (prefab or scene), checked when the file loads so
// that instantiating it only creates nodes and reads fields.
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>

#include "engine/assets/ComponentRegistry.h"

namespace Engine::Assets {

class Prefab;

namespace detail {

struct ComponentDescription {
  std::string typeName;
  const ComponentRegistry::Entry* type = nullptr;  // in the registry the file was loaded with
  const ComponentRegistry* registry = nullptr;
  const nlohmann::json* fields = nullptr;  // the component's object (its "type" key included)
  std::string jsonPath;                    // "/children/0/components/1"
};

struct NodeDescription {
  std::string name;
  std::string tag = "Untagged";
  int layer = 0;
  bool active = true;
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 scale{1.0f};

  // An instance of another prefab: its root with the keys set here overriding the authored
  // ones (components and children come from the prefab).
  std::shared_ptr<const Prefab> prefab;
  bool hasName = false, hasTag = false, hasLayer = false, hasActive = false;
  bool hasPosition = false, hasRotation = false, hasScale = false;

  std::vector<ComponentDescription> components;
  std::vector<NodeDescription> children;
  std::string jsonPath;
};

}  // namespace detail
}  // namespace Engine::Assets
