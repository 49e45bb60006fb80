#pragma once
// Everything of the presentation folder that authored data names, registered in one place: when
// you add a component, state behaviour or asset record under game/presentation/, register it here.
namespace Engine::Assets {
class AssetDatabase;
class ComponentRegistry;
}  // namespace Engine::Assets

namespace Game {

// Components: "AudioController", "PoolEffect", "LootEffect", "CompleteEffectEvent", "CameraController", "CameraFollow",
// "SettingsUi", "SettingsSwitches", "PressButton", "EffectsManager"; the panels "MenuPanel",
// "GamePanel", "SharedPanel", "CompletePanel", "GameOverPanel", "TransitionFadePanel",
// "FillBar"; and the UI glue "StartGameButton", "FadeButton", "GameOverProgress".
void RegisterPresentationComponents(Engine::Assets::ComponentRegistry& components);
// Loaders of the folder's asset records: AudioController::Settings, CameraPerspectiveFitter,
// PressAnimation, EffectsManager::Settings.
void RegisterPresentationAssetLoaders(Engine::Assets::AssetDatabase& database);

}  // namespace Game
