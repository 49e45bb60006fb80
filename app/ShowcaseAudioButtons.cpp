/*
 * Links two buttons and two icons to the audio controller. Clicks flip the controller's switches,
 * while the icons are redrawn only by Refresh, which runs once in Start and then on each of the
 * controller's change events. Start makes the subscriptions and OnDestroy removes them.
 */
#include "app/ShowcaseAudioButtons.h"

#include "engine/assets/FieldReader.h"
#include "engine/core/Log.h"
#include "engine/services/Haptics.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/presentation/AudioController.h"

namespace App {

void ShowcaseAudioButtons::ReadFields(Engine::Assets::FieldReader& fields) {
  fields.Require("soundButton", _soundButton);
  fields.Require("vibrationButton", _vibrationButton);
  fields.Require("soundIcon", _soundIcon);
  fields.Require("vibrationIcon", _vibrationIcon);
}

void ShowcaseAudioButtons::Start() {
  // The controller publishes itself when the container initializes it, before any Start.
  _controller = Controllers::AudioController::Instance();
  if (!_controller) {
    Engine::Log::Warning("ShowcaseAudioButtons: no AudioController in the scene; the switches do nothing");
    return;
  }
  _soundButton->onClick.Subscribe(this, &ShowcaseAudioButtons::ToggleSound);
  _vibrationButton->onClick.Subscribe(this, &ShowcaseAudioButtons::ToggleVibration);
  // The lambda captures this component, so the token is kept for Unsubscribe to remove it by.
  _infoChanged =
      _controller->OnInfoChanged.Subscribe([this](const Controllers::AudioController::Info&) { Refresh(); });
  // Nothing has changed since subscribing, so the saved state has to be drawn by hand once.
  Refresh();
}

void ShowcaseAudioButtons::ToggleSound() {
  _controller->ToggleSound();
  _controller->TapticImpact(Engine::Services::ImpactStyle::Light);
}

void ShowcaseAudioButtons::ToggleVibration() {
  _controller->ToggleTaptic();
  // Felt only when it was just switched on: the switch gates every pulse.
  _controller->TapticImpact(Engine::Services::ImpactStyle::Medium);
}

void ShowcaseAudioButtons::Refresh() {
  // A change event may arrive during teardown; one missing icon is enough to skip both.
  if (!_controller || !_soundIcon || !_vibrationIcon) return;
  const auto& info = _controller->GetInfo();
  _soundIcon->SetIcon(info.SoundOn ? Engine::ImageIcon::SoundOn : Engine::ImageIcon::SoundOff);
  _vibrationIcon->SetIcon(info.TapticOn ? Engine::ImageIcon::VibrationOn : Engine::ImageIcon::VibrationOff);
}

void ShowcaseAudioButtons::OnDestroy() { Unsubscribe(); }

void ShowcaseAudioButtons::Unsubscribe() {
  // A button that is already gone gives null and needs no unsubscribing. The controller is
  // likewise null after a Start that returned early, so the unset token is not used.
  if (Engine::Button* button = _soundButton.Get())
    button->onClick.Unsubscribe(this, &ShowcaseAudioButtons::ToggleSound);
  if (Engine::Button* button = _vibrationButton.Get())
    button->onClick.Unsubscribe(this, &ShowcaseAudioButtons::ToggleVibration);
  if (Controllers::AudioController* controller = _controller.Get())
    controller->OnInfoChanged.Unsubscribe(_infoChanged);
  // With the controller cleared, a later Refresh returns at once.
  _controller.Reset();
}

}  // namespace App
