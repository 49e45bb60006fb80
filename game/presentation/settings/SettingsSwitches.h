#pragma once
// Wires the settings menu to the player's switches: the gear opens and closes the menu, a tap
// beside the open menu (on its backdrop, which covers the screen under it) closes it, the
// sound, vibration and (where the menu has one) music buttons flip their switch on the
// scene's AudioController (which saves it), and the menu's icons show the switches from the
// saved state at start onwards.
//
// A scene component beside SettingsUi. The AudioController publishes itself in the
// container's initialize pass, before any Start; without one the gear still works and the
// switches do nothing.
//
// The gear shows while the main menu does (the menu also opens from the pause card, which has
// its own SETTINGS button): the container's MenuPanel says when; without one it always shows.
//
// Authored: "settings" ("@:SettingsUi"), "gearButton" ("@Gear:Button"); "backdropButton"
// ("@Backdrop:Button", optional: without one, a tap beside the menu goes to what is under it).
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Weak.h"

namespace Engine {
class Button;
namespace Assets {
class FieldReader;
}
}  // namespace Engine
namespace Controllers {
class AudioController;
}
namespace Ui::Panels {
class MenuPanel;
}

namespace Packages::UI {

class SettingsUi;

class SettingsSwitches : public Engine::Component {
 public:
  void Inject(Engine::Di::Container& container) override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void ReadFields(Engine::Assets::FieldReader& fields);

 private:
  void ClickGear();
  void ClickBackdrop();
  void ClickSound();
  void ClickVibration();
  void ClickMusic();
  void Refresh();
  void Unsubscribe();

  // Weak: at teardown the buttons may go before this component.
  Engine::Weak<SettingsUi> _settings;
  Engine::Weak<Engine::Button> _gearButton;
  Engine::Weak<Engine::Button> _backdropButton;
  Engine::Weak<Engine::Button> _soundButton;
  Engine::Weak<Engine::Button> _vibrationButton;
  Engine::Weak<Engine::Button> _musicButton;
  Engine::Weak<Controllers::AudioController> _controller;
  Ui::Panels::MenuPanel* _menuPanel = nullptr;
  Engine::EventToken _infoChanged;
};

}  // namespace Packages::UI
