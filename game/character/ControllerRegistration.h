#pragma once
// The character controller's authored names: "CharacterController" and
// "CharacterFootsFollower".
namespace Engine::Assets {
class ComponentRegistry;
}

namespace Gameplay::Character {

void RegisterControllerComponents(Engine::Assets::ComponentRegistry& components);

}  // namespace Gameplay::Character
