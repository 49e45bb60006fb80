/*
 * Turns row presses into calls on the OptionsController and shows the options it holds. The click
 * handlers write no value label: that happens in Refresh, run once by Start and then by the
 * controller's OnChanged event. The reset row takes another path: ClickReset opens the card, and
 * ConfirmReset clears the progress and loads the level again. Update checks the top game state
 * each frame to lock that row and close the card outside the menu.
 */
#include "game/presentation/settings/OptionsRows.h"

#include "engine/assets/FieldReader.h"
#include "engine/core/Node.h"
#include "engine/di/Container.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "game/flow/GameStatesManager.h"
#include "game/flow/LevelsLoader.h"
#include "game/level/LevelsManager.h"
#include "game/presentation/AudioController.h"
#include "game/presentation/OptionsController.h"
#include "game/presentation/hints/TutorialHints.h"
#include "game/run/EnvironmentController.h"
#include "game/run/LootTally.h"

namespace Packages::UI {

using Others::GameOptions;

namespace {
// Alpha factor for the reset row's face while it is locked; unlocked it is 1.
constexpr float kLockedAlpha = 0.35f;
}  // namespace

void OptionsRows::ReadFields(Engine::Assets::FieldReader& fields) {
  fields.Require("speed", _speed);
  fields.Require("reducedMotion", _motion);
  fields.Require("vibration", _vibration);
  fields.Require("textSize", _textSize);
  fields.Require("reset", _reset);
  fields.Require("confirm", _confirm);
  fields.Require("confirmReset", _confirmReset);
  fields.Require("cancelReset", _cancelReset);
}

// These may stay null: without _levels or _loader the reset row stays locked, while a missing
// _environment or _loot only skips its own step of the reset.
void OptionsRows::Inject(Engine::Di::Container& container) {
  _levels = container.TryResolve<Level::LevelsManager>();
  _loader = container.TryResolve<Managers::LevelsLoader>();
  _environment = container.TryResolve<Controllers::EnvironmentController>();
  _loot = container.TryResolve<Controllers::LootTally>();
}

void OptionsRows::Start() {
  _speed->onClick.Subscribe(this, &OptionsRows::ClickSpeed);
  _motion->onClick.Subscribe(this, &OptionsRows::ClickMotion);
  _vibration->onClick.Subscribe(this, &OptionsRows::ClickVibration);
  _textSize->onClick.Subscribe(this, &OptionsRows::ClickTextSize);
  _reset->onClick.Subscribe(this, &OptionsRows::ClickReset);
  _confirmReset->onClick.Subscribe(this, &OptionsRows::ConfirmReset);
  _cancelReset->onClick.Subscribe(this, &OptionsRows::CancelReset);
  // The card starts hidden, even if it was authored active.
  _confirm->SetActive(false);
  _controller = Controllers::OptionsController::Instance();
  if (auto* controller = _controller.Get()) {
    _changed = controller->OnChanged.Subscribe([this](const GameOptions& options) { Refresh(options); });
    // The event brings later changes; the rows need the current options now.
    Refresh(controller->Options());
  }
}

void OptionsRows::OnDestroy() {
  // The handler captures this component, so it must be gone from the controller before the
  // component is. The weak reference covers a controller destroyed first.
  if (auto* controller = _controller.Get()) controller->OnChanged.Unsubscribe(_changed);
}

std::string_view OptionsRows::MotionKey(const GameOptions& options) {
  return options.ReducedMotion ? "settings.on" : "settings.off";
}

std::string_view OptionsRows::VibrationKey(const GameOptions& options) {
  switch (options.Vibration) {
    case Others::VibrationLevel::Off:
      return "settings.off";
    case Others::VibrationLevel::Light:
      return "settings.vibration_light";
    case Others::VibrationLevel::Full:
      break;
  }
  // Reached for Full, and for a value outside the enum.
  return "settings.vibration_full";
}

std::string_view OptionsRows::TextSizeKey(const GameOptions& options) {
  return options.Text == Others::TextSize::Large ? "settings.text_large" : "settings.text_normal";
}

Engine::Text* OptionsRows::Value(Engine::Button* row) {
  Engine::Node* value = row->GetNode().FindChild("Value");
  return value ? value->Get<Engine::Text>() : nullptr;
}

// Rewrites all four rows whichever option changed. A row without a value label is passed over; a
// GameSpeed of 80 would read "80%".
void OptionsRows::Refresh(const GameOptions& options) {
  // Keyed choices follow a language change by themselves; the speed is a number.
  if (Engine::Text* speed = Value(_speed)) speed->SetText(std::to_string(options.GameSpeed) + "%");
  if (Engine::Text* motion = Value(_motion)) motion->SetKey(MotionKey(options));
  if (Engine::Text* vibration = Value(_vibration)) vibration->SetKey(VibrationKey(options));
  if (Engine::Text* size = Value(_textSize)) size->SetKey(TextSizeKey(options));
}

void OptionsRows::Update() {
  // Starting over belongs to the main menu: in a run (paused or not) the row is locked.
  auto* manager = Managers::GameStatesManager::Instance();
  const auto* top = manager ? manager->TopState() : nullptr;
  // Missing services count as not being in the menu, so a reset that could not run is not offered.
  const bool inMenu = top && top->Name() == States::State::Menu && _levels && _loader;
  // The button's own flag is the memory of the last state: the lock and the tint are written only
  // when it flips, not every frame.
  if (_reset->interactable != inMenu) {
    _reset->SetInteractable(inMenu);
    // Faded while locked, so it does not look like a button that does nothing.
    // (The button may not have woken yet to find its graphic: the menu may never have opened.)
    Engine::Graphic* face =
        _reset->targetGraphic ? _reset->targetGraphic : _reset->GetNode().Get<Engine::Graphic>();
    if (face) face->SetTintMultiplier(inMenu ? glm::vec4(1.0f) : glm::vec4(1.0f, 1.0f, 1.0f, kLockedAlpha));
  }
  // A card left open when another state comes on top closes here, on the next Update.
  if (!inMenu && _confirm->ActiveSelf()) _confirm->SetActive(false);
}

void OptionsRows::ClickSpeed() {
  if (auto* controller = _controller.Get()) controller->CycleGameSpeed();
}

void OptionsRows::ClickMotion() {
  if (auto* controller = _controller.Get()) controller->ToggleReducedMotion();
}

void OptionsRows::ClickVibration() {
  auto* controller = _controller.Get();
  if (!controller) return;
  controller->CycleVibration();
  // Felt at the new strength (nothing when it is now off).
  if (auto* audio = Controllers::AudioController::Instance())
    audio->TapticImpact(Engine::Services::ImpactStyle::Medium);
}

void OptionsRows::ClickTextSize() {
  if (auto* controller = _controller.Get()) controller->CycleTextSize();
}

void OptionsRows::ClickReset() { _confirm->SetActive(true); }

bool OptionsRows::ConfirmationOpen() const { return _confirm->ActiveSelf(); }

bool OptionsRows::CloseConfirmation() {
  // False leaves the caller free to use the same press for something else.
  if (!_confirm->ActiveSelf()) return false;
  _confirm->SetActive(false);
  return true;
}

void OptionsRows::CancelReset() { _confirm->SetActive(false); }

void OptionsRows::ConfirmReset() {
  _confirm->SetActive(false);
  // The card is already closed when a reset is refused here. The row's lock is checked again
  // because the confirm button is a separate button that Update does not lock.
  if (!_levels || !_loader || !_reset->interactable) return;
  // Must come before LoadLevel below, which is given no level number: the progress has to be back
  // at its start by then.
  _levels->ResetProgress();
  if (_loot) _loot->ResetTotal();
  // The hints sit beside the settings on the same canvas.
  Engine::Node* root = &GetNode();
  while (root->Parent()) root = root->Parent();
  if (auto* hints = root->GetInChildren<Presentation::TutorialHints>(true)) hints->ForgetSeen();
  // Level 1 stands in the menu as at a first start: built, its obstacles at rest, the robber
  // on its roof.
  _loader->LoadLevel();
  // Runs after the load, so the environment is reset against the level just built.
  if (_environment) {
    _environment->Reset();
    _environment->MenuReset();
  }
}

}  // namespace Packages::UI
