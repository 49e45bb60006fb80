#pragma once
// A result panel's continue button: a click starts the fade back to the menu. After one click
// it ignores further clicks until its node is shown again, so a double tap cannot run two
// fades (which would switch states twice).
//
// Authored next to an Engine::Button:
//   { "type": "FadeButton", "fadePanel": "@Path:TransitionFadePanel" } (required)
#include "engine/core/Component.h"

namespace Engine {
class Button;
}
namespace Engine::Assets {
class FieldReader;
}
namespace Ui::Panels {
class TransitionFadePanel;
}

namespace Ui::Components {

class FadeButton : public Engine::Component {
 public:
  void ReadFields(Engine::Assets::FieldReader& fields);
  // Subscribes to the Button on this node (logged when there is none).
  void Awake() override;
  // Shown again: the next click counts.
  void OnEnable() override;

  void OnClicked();

  bool IsArmed() const { return _armed; }
  // For code-built buttons (tests, tools).
  void SetFadePanel(Panels::TransitionFadePanel* panel) { _fadePanel = panel; }

 private:
  Panels::TransitionFadePanel* _fadePanel = nullptr;
  Engine::Button* _button = nullptr;
  bool _armed = true;
};

}  // namespace Ui::Components
