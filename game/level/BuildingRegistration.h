#pragma once
// The building's authored vocabulary: the components "Window", "Floor", "Basement" and "Roof"
// of the building templates, and the loader of ColorsController::Settings (a record asset,
// "settings/building_colors").
namespace Engine::Assets {
class AssetDatabase;
class ComponentRegistry;
}  // namespace Engine::Assets

namespace Game {

void RegisterBuildingComponents(Engine::Assets::ComponentRegistry& components);
void RegisterBuildingAssetLoaders(Engine::Assets::AssetDatabase& database);

}  // namespace Game
