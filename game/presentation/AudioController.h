#pragma once
// The player's three switches (sound, music, vibration): kept in the saved-data store under
// "Info", applied to the mixer's exposed volumes ("SoundVolume", "MusicVolume": 0 dB on,
// -80 dB off) and gating every click sound and haptic pulse.
//
// A scene component. The container binds it (BindInstance) and calls Initialize once; its
// Inject takes the settings record, the haptics service and, unless one was set, the mixer.
#include <cstddef>  // Event.h uses std::max_align_t
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/services/Haptics.h"
#include "game/foundation/DataSaver.h"
#include "game/foundation/GameOptions.h"

namespace Engine::Audio {
class AudioClip;
class AudioMixer;
class AudioSource;
}  // namespace Engine::Audio
namespace Engine::Assets {
class FieldReader;
}

namespace Controllers {

class AudioController : public Engine::Component {
 public:
  // The saved switches. Stored as {"SoundOn":..,"MusicOn":..,"TapticOn":..}, in this order:
  // players' devices keep it, so neither names nor order may change.
  struct Info {
    static constexpr std::string_view kRecordName = "Info";
    bool SoundOn = true;
    bool MusicOn = true;
    bool TapticOn = true;

    Info() = default;
    // Vibration before music, unlike the field order.
    Info(bool soundOn, bool tapticOn, bool musicOn)
        : SoundOn(soundOn), MusicOn(musicOn), TapticOn(tapticOn) {}
    bool operator==(const Info&) const = default;

    void ToJson(nlohmann::ordered_json& out) const;
    // Members missing from the stored object keep their default (on); a member that is not
    // a boolean makes the record unreadable.
    static std::optional<Info> FromJson(const nlohmann::json& in);
  };

  struct Settings {
    // Shortest interval between two rate-limited impacts (DelayedTapticImpact), seconds of
    // game time.
    float lightTapticDelay = 0.1f;
    // Authored (settings/audio): { "lightTapticDelay": 0.1 }.
    void ReadFields(Engine::Assets::FieldReader& fields);
  };

  static constexpr float kOnDecibels = 0.0f;
  static constexpr float kOffDecibels = -80.0f;

  // Published by Initialize; null before that and after the controller is destroyed.
  static AudioController* Instance() { return s_instance; }

  void Inject(Engine::Di::Container& container) override;
  // Authored: "clickSource": "@Path:AudioSource", "mixer": "audio/mixer" (optional).
  void ReadFields(Engine::Assets::FieldReader& fields);

  // Publishes Instance, loads the switches (saving them back) and starts the haptic interval.
  void Initialize();
  // The stored switches, or all on when none (or none readable) are stored; applies both
  // volumes and saves.
  void Load();

  void UpdateSound(bool isOn);
  void UpdateMusic(bool isOn);
  void UpdateTaptic(bool isOn);
  // For the settings buttons.
  void ToggleSound() { UpdateSound(!_info.SoundOn); }
  void ToggleMusic() { UpdateMusic(!_info.MusicOn); }
  void ToggleTaptic() { UpdateTaptic(!_info.TapticOn); }

  const Info& GetInfo() const { return _info; }
  // Raised after every switch update (icons follow it), with the new switches.
  Engine::Event<const Info&> OnInfoChanged;

  // How strong the pulses are (the options' vibration): Light turns every impact and every
  // notification into a light impact; Off (or TapticOn false) plays none. The options keep
  // TapticOn in step (off = Off), so a save read by an older build still vibrates or not.
  void SetVibrationLevel(Others::VibrationLevel level) { _vibration = level; }
  Others::VibrationLevel VibrationLevel() const { return _vibration; }

  // Once on the click source, if sound is on.
  void PlayClip(const Engine::Audio::AudioClip& clip);
  void TapticImpact(Engine::Services::ImpactStyle style);
  // Rate-limited: plays only when more than lightTapticDelay has passed since the last one.
  void DelayedTapticImpact(Engine::Services::ImpactStyle style);
  void TapticNotification(Engine::Services::NotificationType type);

  // Editor-set references, settable by code (tests, the executable's wiring).
  void SetClickSource(Engine::Audio::AudioSource* source) { _clickSource = source; }
  void SetMixer(const Engine::Audio::AudioMixer* mixer) { _mixer = mixer; }
  void SetHaptics(Engine::Services::Haptics* haptics) { _haptics = haptics; }
  void SetSettings(const Settings& settings) { _settings = settings; }
  double LastTapticTime() const { return _lastTapticTime; }

  void OnDestroy() override;

 private:
  static AudioController* s_instance;

  void SetVolume(const char* parameter, bool isOn);
  bool Vibrates() const { return _info.TapticOn && _vibration != Others::VibrationLevel::Off && _haptics; }
  void Changed();

  Engine::Audio::AudioSource* _clickSource = nullptr;
  const Engine::Audio::AudioMixer* _mixer = nullptr;             // may be absent: switches are still saved
  std::shared_ptr<const Engine::Audio::AudioMixer> _mixerAsset;  // keeps an authored mixer alive
  Engine::Services::Haptics* _haptics = nullptr;
  Settings _settings;
  double _lastTapticTime = 0.0;  // game time of the last rate-limited impact
  Info _info;
  Others::VibrationLevel _vibration = Others::VibrationLevel::Full;
};

}  // namespace Controllers
