#pragma once
// The obstacle placement's authored vocabulary: the component "Addition" (rooms, air
// conditioners) and the loader of ObstaclesController::Settings (a record asset,
// "settings/obstacles/obstacles").
namespace Engine::Assets {
class AssetDatabase;
class ComponentRegistry;
}  // namespace Engine::Assets

namespace Game {

void RegisterObstaclesComponents(Engine::Assets::ComponentRegistry& components);
void RegisterObstaclesAssetLoaders(Engine::Assets::AssetDatabase& database);

}  // namespace Game
