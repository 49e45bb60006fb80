#include "game/presentation/panels/StartGameButton.h"

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "game/flow/GameStatesManager.h"

namespace Ui::Components {

void StartGameButton::Awake() {
  _button = Get<Engine::Button>();
  if (!_button) {
    Engine::Log::Error("StartGameButton on \"" + GetNode().Name() + "\": no Button on the node");
    return;
  }
  // The button is on this node: it goes away with this component, so nothing to leave.
  _button->onDown.Subscribe(this, &StartGameButton::OnPressed);
}

void StartGameButton::OnPressed() {
  Managers::GameStatesManager* manager = Managers::GameStatesManager::Instance();
  if (!manager) return;
  // Only the menu starts a run: a press that lands while another state is on top (the menu
  // hiding in the same frame) must not restart the run in progress.
  const States::AState* top = manager->TopState();
  if (!top || top->Name() != States::State::Menu) return;
  manager->StartGame();
}

}  // namespace Ui::Components
