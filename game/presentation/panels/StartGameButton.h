#pragma once
// The menu's "HOLD TO PLAY" area: the moment a press begins on the Button of this node, the
// run starts (GameStatesManager::StartGame). The same press, still held, becomes the robber's
// descent. A press outside the menu state starts nothing.
//
// Authored next to an Engine::Button: { "type": "StartGameButton" } (no fields).
#include "engine/core/Component.h"

namespace Engine {
class Button;
}

namespace Ui::Components {

class StartGameButton : public Engine::Component {
 public:
  // Subscribes to the Button on this node (logged when there is none).
  void Awake() override;

  void OnPressed();

 private:
  Engine::Button* _button = nullptr;  // on this node: lives as long as this component
};

}  // namespace Ui::Components
