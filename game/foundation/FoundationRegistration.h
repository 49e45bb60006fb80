#pragma once
// Everything of the foundation folder that authored data names, registered in one place: when
// you add a component, state behaviour or asset record under game/foundation/, register it here.
namespace Engine::Assets {
class ComponentRegistry;
}

namespace Game {

// Components: "PoolManager", "PoolObject".
void RegisterFoundationComponents(Engine::Assets::ComponentRegistry& components);

}  // namespace Game
