/*
 * Holds the player's options and pushes them into the clock, particles, motion switches, text
 * scale and audio. Setters change one field and go through Changed, which saves, applies and then
 * notifies. Initialize and the speed override call Apply alone, so they neither save the options
 * nor raise OnChanged. The AudioController must have loaded its switches first, because a missing
 * vibration strength is derived from them.
 */
#include "game/presentation/OptionsController.h"

#include "engine/di/Container.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Text.h"
#include "game/foundation/DataSaver.h"
#include "game/foundation/GameClock.h"
#include "game/presentation/AudioController.h"
#include "game/presentation/MotionEffects.h"

namespace Controllers {

using Others::GameOptions;
using Others::VibrationLevel;

void OptionsController::Inject(Engine::Di::Container& container) {
  _audio = container.TryResolve<AudioController>();
}

void OptionsController::Initialize() {
  s_instance = this;
  const std::optional<GameOptions> stored = Others::DataSaver::Get<GameOptions>();
  _options = stored.value_or(GameOptions());
  // Nothing readable stored, or a record from before the strength: the old switch says it.
  if (!stored || !_options.HasVibration) {
    // A save from before the options: its vibration switch on is full strength.
    const bool on = !_audio || _audio->GetInfo().TapticOn;
    // An old save with vibration off becomes Off; with it on, or with no audio controller, Full.
    _options.Vibration = on ? VibrationLevel::Full : VibrationLevel::Off;
    _options.HasVibration = true;
  }
  Apply();
}

void OptionsController::Start() { Apply(); }

void OptionsController::OnDestroy() {
  // Only the published controller resets these shared settings; they are static and would
  // otherwise carry over into the next scene.
  if (s_instance != this) return;
  s_instance = nullptr;
  Engine::ParticleSystem::emissionScale = 1.0f;
  Presentation::MotionEffects::Current() = {};
  Engine::Text::SetTextScale(1.0f);
}

void OptionsController::Apply() {
  Others::GameClock::SetSpeed(static_cast<float>(EffectiveGameSpeed()) / 100.0f);
  Engine::ParticleSystem::emissionScale = _options.ReducedMotion ? kReducedMotionParticles : 1.0f;
  Presentation::MotionEffects& motion = Presentation::MotionEffects::Current();
  motion.kickShake = !_options.ReducedMotion;
  motion.boostTrail = !_options.ReducedMotion;
  Engine::Text::SetTextScale(_options.TextScale());
  if (_audio) {
    _audio->SetVibrationLevel(_options.Vibration);
    const bool on = _options.Vibration != VibrationLevel::Off;
    // UpdateTaptic saves and notifies, so it is called only on a real difference; the second Apply
    // from Start then costs no extra save.
    if (_audio->GetInfo().TapticOn != on) _audio->UpdateTaptic(on);
  }
}

void OptionsController::Changed() {
  Others::DataSaver::Save(_options);
  // Applied before the event is raised, so handlers already see the new scale and switches.
  Apply();
  OnChanged.Raise(_options);
}

void OptionsController::SetGameSpeed(int percent) {
  if (!GameOptions::IsOfferedSpeed(percent)) return;
  _options.GameSpeed = percent;
  Changed();
}

void OptionsController::SetReducedMotion(bool on) {
  _options.ReducedMotion = on;
  Changed();
}

void OptionsController::SetVibration(VibrationLevel level) {
  _options.Vibration = level;
  Changed();
}

void OptionsController::SetTextSize(Others::TextSize size) {
  _options.Text = size;
  Changed();
}

void OptionsController::CycleVibration() {
  // Full -> light -> off -> full: each tap a step weaker, from the default.
  const int next = (static_cast<int>(_options.Vibration) + 2) % 3;
  SetVibration(static_cast<VibrationLevel>(next));
}

void OptionsController::CycleTextSize() {
  SetTextSize(_options.Text == Others::TextSize::Normal ? Others::TextSize::Large : Others::TextSize::Normal);
}

void OptionsController::OverrideGameSpeed(int percent) {
  if (!GameOptions::IsOfferedSpeed(percent)) return;
  // Takes precedence over the option from here on: a later SetGameSpeed is saved, but the clock
  // keeps this speed.
  _speedOverride = percent;
  Apply();
}

}  // namespace Controllers
