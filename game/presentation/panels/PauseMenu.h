#pragma once
// The pause over a run: the HUD's pause button, Escape (a controller's Start or B) and the
// window going to the background all stop game time (GameClock, a time scale of 0) and show
// the pause card: RESUME goes on exactly where the run stood, RESTART fades back to the menu
// on the same building, SETTINGS opens the settings menu over the card. The game states are
// untouched: the run is still the top state, only its time stands still.
//
// Escape is this component's in every screen: it closes the settings (or their reset
// question) when open, resumes a paused run, pauses a running one, and in the main menu asks
// to leave the game (Engine::QuitRequest; the browser ignores it).
//
// On an always-active node of the UI (the card is a child it shows and hides); bound by
// UiInstaller so the session can pause on focus loss. It runs while paused: the card's
// buttons take the pointer in the Input stage and Update reads unscaled state only.
//
// Authored: { "type": "PauseMenu", "card": "@UI/Pause/Card", "pauseButton":
//   "@UI/HUD/Pause:Button", "resumeButton": "@...:Button", "restartButton": "@...:Button",
//   "settingsButton": "@...:Button", "fadePanel": "@UI/Fade:TransitionFadePanel" } (all
//   required). The settings menu is found under the same canvas.
#include "engine/core/Component.h"
#include "engine/core/Weak.h"

namespace Engine {
class Button;
class Node;
namespace Assets {
class FieldReader;
}
}  // namespace Engine
namespace Packages::UI {
class OptionsRows;
class SettingsUi;
}  // namespace Packages::UI

namespace Ui::Panels {

class TransitionFadePanel;

class PauseMenu : public Engine::Component {
 public:
  void ReadFields(Engine::Assets::FieldReader& fields);
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // A run is on and may be paused: the game state is on top and no fade plays.
  bool CanPause() const;
  bool IsPaused() const { return _paused; }
  // Each does nothing when it makes no sense (Pause outside a run, Resume when not paused).
  void Pause();
  void Resume();
  void Restart();
  void OpenSettings();
  // The window went to the background: a run pauses, so the player comes back to the card.
  void PauseForFocusLoss() { Pause(); }
  // What Escape does now (see above).
  void Back();

 private:
  void FadedForRestart();
  void ShowCard(bool shown);

  Engine::Node* _card = nullptr;
  Engine::Button* _pauseButton = nullptr;
  Engine::Button* _resumeButton = nullptr;
  Engine::Button* _restartButton = nullptr;
  Engine::Button* _settingsButton = nullptr;
  TransitionFadePanel* _fadePanel = nullptr;
  Engine::Weak<Packages::UI::SettingsUi> _settings;
  Engine::Weak<Packages::UI::OptionsRows> _options;
  bool _paused = false;
  bool _restarting = false;  // RESTART pressed; the fade's mid-point leaves the run
};

}  // namespace Ui::Panels
