#pragma once
// Everything of the obstacles folder that authored data names, registered in one place: when
// you add a component, state behaviour or asset record under game/obstacles/, register it here.
namespace Engine::Assets {
class AssetDatabase;
class ComponentRegistry;
}  // namespace Engine::Assets

namespace Game {

// Components: "Police", "Helicopter", "RoofPolice", "Bonus".
void RegisterObstaclesComponents(Engine::Assets::ComponentRegistry& components);
// Loaders of the folder's asset records.
void RegisterObstaclesAssetLoaders(Engine::Assets::AssetDatabase& database);

}  // namespace Game
