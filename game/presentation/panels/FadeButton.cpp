#include "game/presentation/panels/FadeButton.h"

#include "engine/assets/FieldReader.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "game/presentation/panels/TransitionFadePanel.h"

namespace Ui::Components {

void FadeButton::ReadFields(Engine::Assets::FieldReader& fields) { fields.Require("fadePanel", _fadePanel); }

void FadeButton::Awake() {
  _button = Get<Engine::Button>();
  if (!_button) {
    Engine::Log::Error("FadeButton on \"" + GetNode().Name() + "\": no Button on the node");
    return;
  }
  // The button is on this node: it goes away with this component, so nothing to leave.
  _button->onClick.Subscribe(this, &FadeButton::OnClicked);
}

void FadeButton::OnEnable() { _armed = true; }

void FadeButton::OnClicked() {
  if (!_armed || !_fadePanel) return;
  _armed = false;
  _fadePanel->Show();
}

}  // namespace Ui::Components
