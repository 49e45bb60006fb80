#pragma once
// Component types of the speech bubbles and the getaway car, by the names authored data
// uses: "DialogueSystem", "DialogueCloud" and "Car".
namespace Engine::Assets {
class ComponentRegistry;
}

namespace Game {

void RegisterDialogueAndCarComponents(Engine::Assets::ComponentRegistry& components);

}  // namespace Game
