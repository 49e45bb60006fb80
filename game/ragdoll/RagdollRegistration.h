#pragma once
// The ragdoll's authored name.
namespace Engine::Assets {
class ComponentRegistry;
}

namespace Packages::Ragdoll::Scripts {

// "RagdollController" (fields: root, chest, animator, mainColliders).
void RegisterRagdollComponents(Engine::Assets::ComponentRegistry& components);

}  // namespace Packages::Ragdoll::Scripts
