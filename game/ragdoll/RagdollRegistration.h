#pragma once
// Everything of the ragdoll folder that authored data names, registered in one place: when
// you add a component, state behaviour or asset record under game/ragdoll/, register it here.
namespace Engine::Assets {
class ComponentRegistry;
}

namespace Game {

// Components: "RagdollController".
void RegisterRagdollComponents(Engine::Assets::ComponentRegistry& components);

}  // namespace Game
