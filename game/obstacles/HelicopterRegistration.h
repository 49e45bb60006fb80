#pragma once
// The helicopter's authored vocabulary: the "Helicopter" component and the loader of its sweep
// description (HelicopterSpotLightAnimation assets, e.g. "settings/helicopter/spotlight").
namespace Engine::Assets {
class AssetDatabase;
class ComponentRegistry;
}  // namespace Engine::Assets

namespace Game {

void RegisterHelicopterComponents(Engine::Assets::ComponentRegistry& components);
void RegisterHelicopterAssetLoaders(Engine::Assets::AssetDatabase& database);

}  // namespace Game
