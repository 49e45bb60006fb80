#include "game/presentation/panels/PauseMenu.h"

#include "engine/assets/FieldReader.h"
#include "engine/core/Node.h"
#include "engine/core/QuitRequest.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "game/flow/GameState.h"
#include "game/flow/GameStatesManager.h"
#include "game/foundation/GameClock.h"
#include "game/presentation/panels/TransitionFadePanel.h"
#include "game/presentation/settings/OptionsRows.h"
#include "game/presentation/settings/SettingsUi.h"

namespace Ui::Panels {

namespace {
States::AState* TopState() {
  auto* manager = Managers::GameStatesManager::Instance();
  return manager ? manager->TopState() : nullptr;
}
}  // namespace

void PauseMenu::ReadFields(Engine::Assets::FieldReader& fields) {
  fields.Require("card", _card);
  fields.Require("pauseButton", _pauseButton);
  fields.Require("resumeButton", _resumeButton);
  fields.Require("restartButton", _restartButton);
  fields.Require("settingsButton", _settingsButton);
  fields.Require("fadePanel", _fadePanel);
}

void PauseMenu::Start() {
  _pauseButton->onClick.Subscribe(this, &PauseMenu::Pause);
  _resumeButton->onClick.Subscribe(this, &PauseMenu::Resume);
  _restartButton->onClick.Subscribe(this, &PauseMenu::Restart);
  _settingsButton->onClick.Subscribe(this, &PauseMenu::OpenSettings);
  // The settings menu sits beside the card on the same canvas, drawn over it.
  Engine::Node* root = &GetNode();
  while (root->Parent()) root = root->Parent();
  _settings = root->GetInChildren<Packages::UI::SettingsUi>(true);
  _options = root->GetInChildren<Packages::UI::OptionsRows>(true);
  ShowCard(false);
}

void PauseMenu::OnDestroy() {
  // The buttons are nodes of the same UI: they may already be gone at teardown.
  if (_paused) Others::GameClock::SetPaused(false);
}

bool PauseMenu::CanPause() const {
  auto* state = dynamic_cast<States::GameState*>(TopState());
  return state && !_fadePanel->IsFading() && !_restarting;
}

void PauseMenu::ShowCard(bool shown) { _card->SetActive(shown); }

void PauseMenu::Pause() {
  if (_paused || !CanPause()) return;
  _paused = true;
  Others::GameClock::SetPaused(true);
  ShowCard(true);
}

void PauseMenu::Resume() {
  if (!_paused || _restarting) return;
  if (auto* settings = _settings.Get(); settings && settings->IsActive()) settings->SettingsClick();
  _paused = false;
  ShowCard(false);
  Others::GameClock::SetPaused(false);
}

void PauseMenu::Restart() {
  if (!_paused || _restarting) return;
  _restarting = true;
  _fadePanel->OnFade.Subscribe(this, &PauseMenu::FadedForRestart);
  _fadePanel->Show();
}

// The screen is covered: the run is left for the menu with time running again, and the
// second half of the fade uncovers the roof.
void PauseMenu::FadedForRestart() {
  _fadePanel->OnFade.Unsubscribe(this, &PauseMenu::FadedForRestart);
  if (auto* settings = _settings.Get(); settings && settings->IsActive()) settings->SettingsClick();
  _paused = false;
  _restarting = false;
  ShowCard(false);
  Others::GameClock::SetPaused(false);
  if (auto* state = dynamic_cast<States::GameState*>(TopState())) state->Restart();
}

void PauseMenu::OpenSettings() {
  auto* settings = _settings.Get();
  if (_paused && settings && !settings->IsActive()) settings->SettingsClick();
}

void PauseMenu::Back() {
  if (auto* options = _options.Get(); options && options->CloseConfirmation()) return;
  if (auto* settings = _settings.Get(); settings && settings->IsActive()) {
    settings->SettingsClick();
    return;
  }
  if (_paused) {
    Resume();
    return;
  }
  if (CanPause()) {
    Pause();
    return;
  }
  const States::AState* top = TopState();
  if (top && top->Name() == States::State::Menu && !_fadePanel->IsFading()) Engine::QuitRequest::Raise();
}

void PauseMenu::Update() {
  // The pause button is there while a run can be paused; a paused run shows the card instead.
  const bool buttonShown = !_paused && CanPause();
  if (_pauseButton->GetNode().ActiveSelf() != buttonShown) _pauseButton->GetNode().SetActive(buttonShown);
  if (Engine::Input::KeyWentDown(Engine::Key::Escape)) Back();
}

}  // namespace Ui::Panels
