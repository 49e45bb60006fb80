#pragma once
// Hooks rendering into authored data:
//   - Material assets ("materials/red" is assets/materials/red.json, see Material.h);
//   - the components "MeshRenderer", "Camera", "RenderSettings", "LineRenderer" and
//     "ParticleSystem" with their authored fields (camelCase, as the members are named;
//     meshes by primitive name: "box", "sphere", ...; materials by asset path).
// Errors are AssetErrors naming the file and the JSON path.
namespace Engine::Assets {
class AssetDatabase;
class ComponentRegistry;
}  // namespace Engine::Assets

namespace Engine {

void RegisterRenderAssets(Assets::AssetDatabase& database, Assets::ComponentRegistry& components);

}  // namespace Engine
