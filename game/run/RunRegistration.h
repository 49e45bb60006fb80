#pragma once
// Everything of the run folder that authored data names, registered in one place: when
// you add a component, state behaviour or asset record under game/run/, register it here.
namespace Engine::Assets {
class AssetDatabase;
class ComponentRegistry;
}  // namespace Engine::Assets

namespace Game {

// Components: "DialogueSystem", "DialogueCloud", "Car", "RopeController".
void RegisterRunComponents(Engine::Assets::ComponentRegistry& components);
// Loaders of the folder's asset records: EnvironmentController::Settings.
void RegisterRunAssetLoaders(Engine::Assets::AssetDatabase& database);

}  // namespace Game
