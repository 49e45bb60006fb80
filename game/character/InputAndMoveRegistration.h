#pragma once
// Registers the touch input component ("InputHandler") and the logic machine's move state
// behaviour ("MoveState") by the names authored scenes and animators use.
namespace Engine {
class BehaviourRegistry;
}
namespace Engine::Assets {
class ComponentRegistry;
}

namespace Gameplay::Character {

void RegisterInputAndMoveComponents(Engine::Assets::ComponentRegistry& components);
void RegisterInputAndMoveBehaviours(Engine::BehaviourRegistry& behaviours);

}  // namespace Gameplay::Character
