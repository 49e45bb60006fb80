#pragma once
// The camera rig's and the settings menu's components and settings assets, by the names
// authored data uses. Components: "CameraController", "CameraFollow", "SettingsUi",
// "SettingsSwitches", "PressButton". Assets: CameraPerspectiveFitter ("settings/camera"),
// PressAnimation ("settings/ui/press_down", "settings/ui/press_up").
namespace Engine::Assets {
class AssetDatabase;
class ComponentRegistry;
}  // namespace Engine::Assets

namespace Game {

void RegisterCameraAndSettingsComponents(Engine::Assets::ComponentRegistry& components);
void RegisterCameraAndSettingsAssetLoaders(Engine::Assets::AssetDatabase& database);

}  // namespace Game
