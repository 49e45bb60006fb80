#pragma once
// The window officer's authored vocabulary: the "Police" component.
namespace Engine::Assets {
class ComponentRegistry;
}

namespace Game {

void RegisterPoliceComponents(Engine::Assets::ComponentRegistry& components);

}  // namespace Game
