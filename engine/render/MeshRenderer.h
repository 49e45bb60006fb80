#pragma once
// Draws a shared mesh with a shared material at its node's world transform. A colour set
// with SetColor overrides the material's colour for this renderer only (tweens and animation
// curves fade through it); a faded opaque renderer is drawn with the transparent ones.
// Inactive nodes and disabled renderers are not drawn.
#include <memory>
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Tintable.h"
#include "engine/render/Bounds.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RegisteredList.h"

namespace Engine::Assets {
class FieldReader;
}

namespace Engine {

class MeshRenderer : public Component, public Tintable {
 public:
  MeshRenderer() = default;
  explicit MeshRenderer(std::shared_ptr<const Mesh> mesh, std::shared_ptr<const Material> material = nullptr);

  const std::shared_ptr<const Mesh>& GetMesh() const { return _mesh; }
  void SetMesh(std::shared_ptr<const Mesh> mesh) { _mesh = std::move(mesh); }

  // Never null: a renderer without a material draws with Material::Default().
  const std::shared_ptr<const Material>& GetSharedMaterial() const { return _material; }
  void SetSharedMaterial(std::shared_ptr<const Material> material);

  // Tintable: the override if one is set, else the material's colour.
  glm::vec4 GetColor() const override { return _colorOverride ? *_colorOverride : _material->color; }
  void SetColor(const glm::vec4& color) override { _colorOverride = color; }
  bool HasColorOverride() const { return _colorOverride.has_value(); }
  void ClearColorOverride() { _colorOverride.reset(); }

  // World-space box around the mesh at the node's current transform (empty box at the node
  // position without a mesh).
  Bounds WorldBounds() const;

  // A solid box that fills its bounds and stands axis-aligned in the world (a wall, a
  // tower's body): what lies wholly behind it on screen is not drawn (Occlusion). Only
  // opaque, unfaded boxes hide anything.
  bool occluder = false;

  // Authored: mesh (primitive name), material (asset path), color (override), occluder.
  void ReadFields(Assets::FieldReader& fields);

  void OnEnable() override;
  void OnDisable() override;

  // Its place among the renderer's registered components.
  RegistrySlot& Slot() { return _slot; }

 private:
  std::shared_ptr<const Mesh> _mesh;
  std::shared_ptr<const Material> _material = Material::Default();
  std::optional<glm::vec4> _colorOverride;
  RegistrySlot _slot;
};

}  // namespace Engine
