/*
 * Works in three stages: JSON is parsed into descriptions, nodes and components are built from
 * those, and "@" references are filled in last. Parsing settles structure and component types but
 * leaves component fields as pointers into the JSON, which are read when the component exists.
 * Building queues the references it meets in _references, so ResolveReferences has to follow the
 * last Build call. Prefab instances are built from the prefab's own description and then adjusted
 * by the values the instance wrote.
 */
#include "engine/assets/TreeBuilder.h"

#include "engine/assets/Prefab.h"
#include "engine/core/Layers.h"

namespace Engine::Assets::detail {

namespace {
// Converts a layer name to its index. When the key is absent, `layer` keeps the value it came with
// and `present` is false, so the caller can tell a default from a written value.
void ReadLayer(FieldReader& fields, int& layer, bool& present) {
  const nlohmann::json* value = fields.Take("layer");
  present = value != nullptr;
  if (!value) return;
  const JsonPath where(fields.Path(), "layer");
  std::string name;
  fields.ReadValue(*value, where, name);
  layer = Layers::NameToLayer(name);
  if (layer < 0) {
    std::string known;
    // Lists the layers that have a name for the error message; two layers named A and B give "A",
    // "B".
    for (int i = 0; i < Layers::kCount; ++i)
      if (!Layers::LayerToName(i).empty())
        known += (known.empty() ? "\"" : ", \"") + Layers::LayerToName(i) + "\"";
    fields.Fail(where, "unknown layer \"" + name + "\" (known: " + known + ")");
  }
}

// Accepts one number or three: 2 becomes (2, 2, 2), while [1, 2, 3] is read as it stands. Without
// the key, `scale` is left alone and `present` is false.
void ReadScale(FieldReader& fields, glm::vec3& scale, bool& present) {
  const nlohmann::json* value = fields.Take("scale");
  present = value != nullptr;
  if (!value) return;
  const JsonPath where(fields.Path(), "scale");
  if (value->is_number()) {
    float uniform = 1.0f;
    fields.ReadValue(*value, where, uniform);
    scale = glm::vec3(uniform);
    return;
  }
  if (!value->is_array())
    fields.Fail(where, "expected a number or an array of 3 numbers [x, y, z], found " + Describe(*value));
  fields.ReadValue(*value, where, scale);
}

// Checks the component's shape and type but not its fields, which need a live component and are
// read in TreeBuilder::Build. `out` keeps a pointer to `json`, so the JSON must outlive the
// description.
void ParseComponent(const nlohmann::json& json, const LoadContext& context, const JsonPath& where,
                    ComponentDescription& out) {
  const ComponentRegistry* registry = context.Database().Components();
  if (!registry)
    context.Fail(where,
                 "cannot check components: the asset database has no component registry "
                 "(AssetDatabase::SetComponentRegistry)");
  if (!json.is_object())
    context.Fail(where, "expected a component object {\"type\": \"TypeName\", ...}, found " + Describe(json));
  const auto type = json.find("type");
  if (type == json.end()) context.Fail(where, "missing required field \"type\" (the component's type name)");
  const JsonPath typePath(where, "type");
  if (!type->is_string()) context.Fail(typePath, "expected a component type name, found " + Describe(*type));
  out.typeName = type->get<std::string>();
  out.type = registry->Find(out.typeName);
  // Remembered so that Build can tell whether the entry in out.type belongs to the registry it
  // builds with.
  out.registry = registry;
  if (!out.type)
    context.Fail(typePath, "unknown component type \"" + out.typeName +
                               "\" (known: " + registry->ClosestNames(out.typeName) + ")");
  out.fields = &json;
  out.jsonPath = where.ToString();
}
}  // namespace

// Recurses through "children". The outermost call has depth 0, so a node at depth 256 is still
// read and one at 257 fails.
void ParseNode(const nlohmann::json& json, const LoadContext& context, const JsonPath& where,
               NodeDescription& out, std::size_t& nodeCount, int depth) {
  if (depth > kMaxNodeDepth)
    context.Fail(where, "nodes nested deeper than " + std::to_string(kMaxNodeDepth) + " levels");
  FieldReader fields(json, context, where);
  out.jsonPath = where.ToString();
  if (const nlohmann::json* prefab = fields.Take("prefab")) {
    // An instance of another prefab: only its root's identity and pose may be overridden.
    const JsonPath prefabPath(where, "prefab");
    std::string path;
    fields.ReadValue(*prefab, prefabPath, path);
    out.prefab = context.Load<Prefab>(path, prefabPath);
    // The has... flags record which keys were written, so Build overrides those and leaves the
    // prefab's other values as they are.
    out.hasName = fields.Read("name", out.name);
    out.hasActive = fields.Read("active", out.active);
    out.hasTag = fields.Read("tag", out.tag);
    ReadLayer(fields, out.layer, out.hasLayer);
    out.hasPosition = fields.Read("position", out.position);
    out.hasRotation = fields.Read("rotation", out.rotation);
    ReadScale(fields, out.scale, out.hasScale);
    // "components" and "children" were not taken above, so writing them on an instance is reported
    // here as an unknown key.
    fields.CheckUnknownKeys();
    // The instance adds no node of its own, since its node is the prefab's root: a prefab of 5
    // nodes adds 5.
    nodeCount += out.prefab->NodeCount();
    return;
  }
  fields.Require("name", out.name);
  fields.Read("active", out.active);
  fields.Read("tag", out.tag);
  // Not used further: a plain node gets its layer and scale applied either way, defaults included.
  bool present = false;
  ReadLayer(fields, out.layer, present);
  fields.Read("position", out.position);
  fields.Read("rotation", out.rotation);
  ReadScale(fields, out.scale, present);
  if (const nlohmann::json* components = fields.Take("components")) {
    const JsonPath listPath(where, "components");
    if (!components->is_array())
      fields.Fail(listPath, "expected an array of components, found " + Describe(*components));
    out.components.resize(components->size());
    for (std::size_t i = 0; i < components->size(); ++i)
      ParseComponent((*components)[i], context, JsonPath(listPath, i), out.components[i]);
  }
  if (const nlohmann::json* children = fields.Take("children")) {
    const JsonPath listPath(where, "children");
    if (!children->is_array())
      fields.Fail(listPath, "expected an array of nodes, found " + Describe(*children));
    // Sized once up front, so the element passed by reference to the recursive call stays put
    // while it is filled.
    out.children.resize(children->size());
    for (std::size_t i = 0; i < children->size(); ++i)
      ParseNode((*children)[i], context, JsonPath(listPath, i), out.children[i], nodeCount, depth + 1);
  }
  fields.CheckUnknownKeys();
  ++nodeCount;
}

// Creates the node, then its components, then its children, or hands over to the prefab's
// description for an instance. References are queued here, not resolved, because their target may
// be built later.
Node& TreeBuilder::Build(const NodeDescription& description, Node& parent, const LoadContext& context,
                         Node* fileRoot, bool rootIsScene) {
  if (description.prefab) {
    const Prefab& prefab = *description.prefab;
    // The prefab's own context makes errors name its file, and the null root makes "@" in it mean
    // the prefab's root, not the root of the file that places it.
    Node& node = Build(prefab.Description(), parent, prefab.Context(), nullptr, false);
    // Overrides come after the prefab is complete. When a prefab's root is itself an instance, the
    // inner overrides are applied first and the outer ones win.
    if (description.hasName) node.SetName(description.name);
    if (description.hasTag) node.SetTag(description.tag);
    if (description.hasLayer) node.SetLayer(description.layer);
    if (description.hasPosition) node.SetLocalPosition(description.position);
    if (description.hasRotation) node.SetLocalRotation(description.rotation);
    if (description.hasScale) node.SetLocalScale(description.scale);
    if (description.hasActive) node.SetActive(description.active);
    return node;
  }

  Node& node = _scene.CreateNode(description.name, &parent);
  if (description.tag != node.Tag()) node.SetTag(description.tag);
  node.SetLayer(description.layer);
  node.SetLocalPosition(description.position);
  node.SetLocalRotation(description.rotation);
  node.SetLocalScale(description.scale);
  if (!description.active) node.SetActive(false);

  BuildScope scope;
  scope.references = &_references;
  // The first node of a prefab becomes the root for its whole file; nodes below it receive that
  // root through the recursive call.
  scope.fileRoot = fileRoot ? fileRoot : &node;
  scope.rootIsScene = fileRoot ? rootIsScene : false;
  scope.components = &_registry;
  scope.collectNames = !_checked;
  for (const ComponentDescription& component : description.components) {
    // An entry found while parsing belongs to the registry that was asked then; for another
    // registry the type is looked up again by name.
    const ComponentRegistry::Entry* type =
        component.registry == &_registry ? component.type : _registry.Find(component.typeName);
    const JsonPath where(component.jsonPath);
    if (!type)
      context.Fail(JsonPath(where, "type"), "unknown component type \"" + component.typeName + "\" (known: " +
                                                _registry.ClosestNames(component.typeName) + ")");
    Component& added = type->add(node);
    FieldReader fields(*component.fields, context, where, &scope);
    // ParseComponent has used this key already; without the call CheckUnknownKeys would report it.
    fields.Ignore("type");
    // A type without a reader still goes through the key check, so it accepts nothing besides
    // "type".
    if (type->readFields) {
      try {
        type->readFields(added, fields);
      } catch (const nlohmann::json::exception& e) {
        context.Fail(where, e.what());  // ReadFields that read JSON by hand
      }
    }
    fields.CheckUnknownKeys();
  }
  for (const NodeDescription& child : description.children)
    Build(child, node, context, scope.fileRoot, scope.rootIsScene);
  return node;
}

// Handles each queued reference in three steps: find the node, find the component if a type was
// written, then hand both to the field's assign function. Failures are reported against the
// context and JSON path stored with the reference, so they name the file that wrote it.
void TreeBuilder::ResolveReferences() {
  for (const PendingReference& reference : _references) {
    const LoadContext& context = *reference.context;
    // Rebuilds the reference as written for messages: path Level/Start with type Door gives
    // "@Level/Start:Door".
    const std::string text = "\"@" + reference.nodePath +
                             (reference.componentType.empty() ? "" : ":" + reference.componentType) + "\"";
    Node* node = nullptr;
    // An empty path means the file's root. In a scene that would be the temporary holder, which is
    // destroyed after staging, so it is refused.
    if (reference.nodePath.empty()) {
      if (reference.rootIsScene)
        context.Fail(reference.jsonPath,
                     "reference " + text +
                         " names no node: a scene has no single root, start the path with a "
                         "top-level node's name");
      node = reference.fileRoot;
    } else {
      node = reference.fileRoot->FindChild(reference.nodePath);
      if (!node)
        context.Fail(reference.jsonPath,
                     "reference " + text + ": no node at \"" + reference.nodePath + "\" " +
                         (reference.rootIsScene ? std::string("among the scene's nodes")
                                                : "below the root \"" + reference.fileRoot->Name() + "\""));
    }
    Component* component = nullptr;
    if (!reference.componentType.empty()) {
      const ComponentRegistry::Entry* type = _registry.Find(reference.componentType);
      // An unregistered type and a type missing from the node both end as null and share one
      // error.
      component = type ? type->find(*node) : nullptr;
      if (!component)
        context.Fail(reference.jsonPath, "reference " + text + ": node \"" + node->Name() + "\" has no " +
                                             reference.componentType + " component");
    }
    // Without a written type, `component` is null and assign has just the node to go by; a false
    // result means it found nothing that fits the field.
    if (!reference.assign(reference.target, node, component)) {
      if (component)
        context.Fail(reference.jsonPath, "reference " + text + ": a " + reference.componentType +
                                             " is not what this field holds (" +
                                             std::string(reference.expectedType) + ")");
      context.Fail(reference.jsonPath, "reference " + text + ": node \"" + node->Name() + "\" has no " +
                                           std::string(reference.expectedType) + " component");
    }
  }
  // Emptied so that a later Build and resolve on this builder does not assign these again.
  _references.clear();
}

}  // namespace Engine::Assets::detail
