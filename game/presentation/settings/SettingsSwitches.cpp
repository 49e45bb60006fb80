/*
 * Turns taps on the settings menu's buttons into calls on the menu and the AudioController, and
 * carries the controller's state back to the menu's icons. Start hooks up the gear and backdrop
 * first, then looks for the controller and hooks up the switches only if it is there. A switch
 * click writes to the controller and leaves the icons alone; they are redrawn by Refresh, at start
 * and on OnInfoChanged. Unsubscribe undoes all of it at destruction, through weak handles that are
 * checked before use.
 */
#include "game/presentation/settings/SettingsSwitches.h"

#include "engine/assets/FieldReader.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/di/Container.h"
#include "engine/services/Haptics.h"
#include "engine/ui/Button.h"
#include "game/presentation/AudioController.h"
#include "game/presentation/panels/MenuPanel.h"
#include "game/presentation/settings/SettingsUi.h"

namespace Packages::UI {

void SettingsSwitches::ReadFields(Engine::Assets::FieldReader& fields) {
  fields.Require("settings", _settings);
  fields.Require("gearButton", _gearButton);
  fields.Read("backdropButton", _backdropButton);
}

void SettingsSwitches::Inject(Engine::Di::Container& container) {
  // Null when the container has no MenuPanel; Update then returns at once and the gear keeps the
  // active state it already has.
  _menuPanel = container.TryResolve<Ui::Panels::MenuPanel>();
}

void SettingsSwitches::Update() {
  if (!_menuPanel) return;
  Engine::Button* gear = _gearButton.Get();
  const bool shown = _menuPanel->IsShown();
  // SetActive is called only when the gear's own flag differs from the wanted one, so frames
  // without a change cost a comparison.
  if (gear && gear->GetNode().ActiveSelf() != shown) gear->GetNode().SetActive(shown);
}

void SettingsSwitches::Start() {
  _gearButton->onClick.Subscribe(this, &SettingsSwitches::ClickGear);
  if (Engine::Button* button = _backdropButton.Get())
    button->onClick.Subscribe(this, &SettingsSwitches::ClickBackdrop);
  // Kept weak and fetched again in each click, so a click after the controller is gone does
  // nothing.
  _controller = Controllers::AudioController::Instance();
  if (!_controller) {
    Engine::Log::Warning("SettingsSwitches: no AudioController in the scene; the switches do nothing");
    return;
  }
  // Own weak handles to the switch buttons let Unsubscribe reach them even when SettingsUi has
  // already been destroyed.
  _soundButton = _settings->SoundButtonInfo().Button;
  _vibrationButton = _settings->VibrationButtonInfo().Button;
  _musicButton = _settings->MusicButtonInfo().Button;
  if (Engine::Button* button = _soundButton.Get())
    button->onClick.Subscribe(this, &SettingsSwitches::ClickSound);
  if (Engine::Button* button = _vibrationButton.Get())
    button->onClick.Subscribe(this, &SettingsSwitches::ClickVibration);
  if (Engine::Button* button = _musicButton.Get())
    button->onClick.Subscribe(this, &SettingsSwitches::ClickMusic);
  // A lambda cannot be unsubscribed by object and method as the buttons are, so the token is kept
  // for Unsubscribe.
  _infoChanged =
      _controller->OnInfoChanged.Subscribe([this](const Controllers::AudioController::Info&) { Refresh(); });
  // The subscription reports later changes only; this call puts the current state on the icons.
  Refresh();
}

void SettingsSwitches::ClickGear() {
  if (SettingsUi* settings = _settings.Get()) settings->SettingsClick();
}

// The backdrop stays up while the menu closes (it fades with it), so a tap then only lands on
// it: closing a closing menu would open it again.
void SettingsSwitches::ClickBackdrop() {
  SettingsUi* settings = _settings.Get();
  // IsActive turns false with the click that starts the closing, not when its clip ends. Of two
  // quick taps the first closes the menu and the second stops here.
  if (settings && settings->IsActive()) settings->SettingsClick();
}

void SettingsSwitches::ClickSound() {
  Controllers::AudioController* controller = _controller.Get();
  if (!controller) return;
  // The new value is the opposite of the controller's stored state, not of the icon shown.
  controller->UpdateSound(!controller->GetInfo().SoundOn);
  controller->TapticImpact(Engine::Services::ImpactStyle::Light);
}

void SettingsSwitches::ClickVibration() {
  Controllers::AudioController* controller = _controller.Get();
  if (!controller) return;
  controller->UpdateTaptic(!controller->GetInfo().TapticOn);
  // Felt only when it was just switched on: the switch gates every pulse.
  controller->TapticImpact(Engine::Services::ImpactStyle::Medium);
}

void SettingsSwitches::ClickMusic() {
  Controllers::AudioController* controller = _controller.Get();
  if (!controller) return;
  controller->UpdateMusic(!controller->GetInfo().MusicOn);
  controller->TapticImpact(Engine::Services::ImpactStyle::Light);
}

void SettingsSwitches::Refresh() {
  Controllers::AudioController* controller = _controller.Get();
  SettingsUi* settings = _settings.Get();
  if (!controller || !settings) return;
  // These calls only set icons and never write to the controller, so a refresh cannot set off
  // another change.
  settings->UpdateSound(controller->GetInfo().SoundOn);
  settings->UpdateTaptic(controller->GetInfo().TapticOn);
  settings->UpdateMusic(controller->GetInfo().MusicOn);
}

void SettingsSwitches::OnDestroy() { Unsubscribe(); }

// Works after a Start that returned early too: handles that were never set are empty and skipped.
void SettingsSwitches::Unsubscribe() {
  if (Engine::Button* button = _gearButton.Get())
    button->onClick.Unsubscribe(this, &SettingsSwitches::ClickGear);
  if (Engine::Button* button = _backdropButton.Get())
    button->onClick.Unsubscribe(this, &SettingsSwitches::ClickBackdrop);
  if (Engine::Button* button = _soundButton.Get())
    button->onClick.Unsubscribe(this, &SettingsSwitches::ClickSound);
  if (Engine::Button* button = _vibrationButton.Get())
    button->onClick.Unsubscribe(this, &SettingsSwitches::ClickVibration);
  if (Engine::Button* button = _musicButton.Get())
    button->onClick.Unsubscribe(this, &SettingsSwitches::ClickMusic);
  if (Controllers::AudioController* controller = _controller.Get())
    controller->OnInfoChanged.Unsubscribe(_infoChanged);
  _controller.Reset();
}

}  // namespace Packages::UI
