#pragma once
// Owns the player's options (Others::GameOptions): loads them at start-up, saves every
// change at once under "Options", and applies them: the game speed to the clock, the
// vibration strength to the AudioController (keeping its old on/off switch in step), the text
// size to the UI's text scale (labels and bubbles), reduced motion to the particles' emission
// and the motion switches (the kick's camera shake, the boost's speed lines) (the confetti,
// the beacon and the camera ask ReducedMotion themselves), and announces each change (OnChanged) to whoever
// shows or reads one (the settings rows, the effects under reduced motion).
//
// A scene component beside the AudioController, bound by GameInstaller and initialized after
// it, so a save from before the options takes its vibration from the audio switches.
//
// Authored: { "type": "OptionsController" } (no fields).
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "game/foundation/GameOptions.h"

namespace Engine::Assets {
class FieldReader;
}
namespace Controllers {
class AudioController;
}

namespace Controllers {

class OptionsController : public Engine::Component {
 public:
  // Share of the particles the effects emit under reduced motion.
  static constexpr float kReducedMotionParticles = 0.35f;

  // Published by Initialize; null before and after.
  static OptionsController* Instance() { return s_instance; }
  // Reduced motion as the effects ask for it: off when there is no controller (tools).
  static bool ReducedMotion() { return s_instance && s_instance->_options.ReducedMotion; }

  void Inject(Engine::Di::Container& container) override;
  // For code-built scenes (tests): the audio switches the vibration keeps in step.
  void SetAudioController(AudioController* audio) { _audio = audio; }
  void ReadFields(Engine::Assets::FieldReader&) {}
  // Publishes Instance, loads the stored options and applies them.
  void Initialize();
  // The frame loop resets the clock after the initialize pass: the speed goes in again.
  void Start() override;
  void OnDestroy() override;

  const Others::GameOptions& Options() const { return _options; }
  // The speed the game runs at: the option, or the --game-speed of this run.
  int EffectiveGameSpeed() const { return _speedOverride.value_or(_options.GameSpeed); }

  // Each saves the options and raises OnChanged. Speeds outside GameOptions::kSpeeds are
  // ignored.
  void SetGameSpeed(int percent);
  void SetReducedMotion(bool on);
  void SetVibration(Others::VibrationLevel level);
  void SetTextSize(Others::TextSize size);
  // The settings rows step through the choices.
  void CycleGameSpeed() { SetGameSpeed(_options.NextSpeed()); }
  void ToggleReducedMotion() { SetReducedMotion(!_options.ReducedMotion); }
  void CycleVibration();
  void CycleTextSize();

  // This run plays at `percent` whatever the option says, and the option is not changed
  // (the desktop's --game-speed, the level report).
  void OverrideGameSpeed(int percent);

  Engine::Event<const Others::GameOptions&> OnChanged;

 private:
  static inline OptionsController* s_instance = nullptr;

  void Changed();
  void Apply();

  AudioController* _audio = nullptr;
  Others::GameOptions _options;
  std::optional<int> _speedOverride;
};

}  // namespace Controllers
