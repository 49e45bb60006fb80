#pragma once
// Component types of the bonus loot and the roof police, by the names authored prefabs use:
// "Bonus" and "RoofPolice".
namespace Engine::Assets {
class ComponentRegistry;
}

namespace Game {

void RegisterLootAndRoofComponents(Engine::Assets::ComponentRegistry& components);

}  // namespace Game
