#pragma once
// Everything of the level folder that authored data names, registered in one place: when
// you add a component, state behaviour or asset record under game/level/, register it here.
namespace Engine::Assets {
class AssetDatabase;
class ComponentRegistry;
}  // namespace Engine::Assets

namespace Game {

// Components: "Window", "Floor", "Basement", "Roof", "Addition".
void RegisterLevelComponents(Engine::Assets::ComponentRegistry& components);
// Loaders of the folder's asset records.
void RegisterLevelAssetLoaders(Engine::Assets::AssetDatabase& database);

}  // namespace Game
