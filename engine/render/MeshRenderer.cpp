/*
 * Ties a mesh and a material to a node, registering with the scene's Renderer while enabled and
 * supplying the world bounds of what it draws.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/render/Renderer.h"

namespace Engine {

MeshRenderer::MeshRenderer(std::shared_ptr<const Mesh> mesh, std::shared_ptr<const Material> material)
    : _mesh(std::move(mesh)) {
  // Goes through the setter so the constructor's default null material becomes
  // Material::Default(), which GetColor relies on when it dereferences _material.
  SetSharedMaterial(std::move(material));
}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<const Material> material) {
  _material = material ? std::move(material) : Material::Default();
}

Bounds MeshRenderer::WorldBounds() const {
  const glm::mat4& m = GetNode().LocalToWorld();
  if (!_mesh) {
    const glm::vec3 p(m[3]);
    return Bounds{p, p};
  }
  return _mesh->LocalBounds().Transformed(m);
}

void MeshRenderer::OnEnable() { GetScene().GetOrAddSystem<Renderer>().Register(*this); }
void MeshRenderer::OnDisable() { GetScene().GetOrAddSystem<Renderer>().Unregister(*this); }

}  // namespace Engine
