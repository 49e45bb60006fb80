#pragma once
// The character movement's authored names: the component and the push-off settings asset.
namespace Engine::Assets {
class AssetDatabase;
class ComponentRegistry;
}  // namespace Engine::Assets

namespace Gameplay::Character {

// "CharacterMoveController" (no authored fields).
void RegisterMovementComponents(Engine::Assets::ComponentRegistry& components);

// Loads PushOffAnimation records from their own files, so states can name one by path
// ("pushOffAnimation": "settings/push-offs/move").
void RegisterMovementAssetLoaders(Engine::Assets::AssetDatabase& database);

}  // namespace Gameplay::Character
