#pragma once
// Every component, state behaviour and asset loader of the game, registered explicitly: the
// game is a static library, and static-initialiser registration would be dropped by the
// linker. The executable and the tests that load authored data call these once at start-up.
namespace Engine {
class BehaviourRegistry;
}
namespace Engine::Assets {
class AssetDatabase;
class ComponentRegistry;
}  // namespace Engine::Assets

namespace Game {

// Component types by the names authored prefabs and scenes use ("PoolManager", ...).
void RegisterGameComponents(Engine::Assets::ComponentRegistry& components);

// Animator state behaviours by the names authored controllers use ("StartAction", ...).
void RegisterGameBehaviours(Engine::BehaviourRegistry& behaviours);

// Loaders of the game's own asset records: level sets, level settings, building styles,
// floor layouts, and every folder's settings records.
void RegisterGameAssetLoaders(Engine::Assets::AssetDatabase& database);

}  // namespace Game
