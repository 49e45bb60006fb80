#pragma once
// Everything of the presentation folder that authored data names, registered in one place: when
// you add a component, state behaviour or asset record under game/presentation/, register it here.
namespace Engine::Assets {
class AssetDatabase;
class ComponentRegistry;
}  // namespace Engine::Assets

namespace Game {

// Components: "AudioController", "PoolEffect", "LootEffect", "CameraController", "CameraFollow", "SettingsUi", "SettingsSwitches", "PressButton".
void RegisterPresentationComponents(Engine::Assets::ComponentRegistry& components);
// Loaders of the folder's asset records.
void RegisterPresentationAssetLoaders(Engine::Assets::AssetDatabase& database);

}  // namespace Game
