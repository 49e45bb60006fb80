/*
 * Keeps the sound, music and vibration switches and puts them into effect. Initialize publishes
 * the instance and loads the saved record through the same update methods the settings buttons
 * use, so loading also sets the mixer, saves and notifies. Clicks and haptics read the switches at
 * the moment they are asked to play. The mixer has to be in place before Initialize, because
 * volumes are pushed only when a switch is updated.
 */
#include "game/presentation/AudioController.h"

#include "engine/assets/FieldReader.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/di/Container.h"

namespace Controllers {

AudioController* AudioController::s_instance = nullptr;

namespace {
constexpr const char* kSoundGroup = "SoundVolume";
constexpr const char* kMusicGroup = "MusicVolume";
}  // namespace

void AudioController::Info::ToJson(nlohmann::ordered_json& out) const {
  out["SoundOn"] = SoundOn;
  out["MusicOn"] = MusicOn;
  out["TapticOn"] = TapticOn;
}

std::optional<AudioController::Info> AudioController::Info::FromJson(const nlohmann::json& in) {
  Info info;
  // Each name is paired with the address of its member in the record being built, so a missing
  // name leaves the default: a stored object with only SoundOn false gives sound off, music and
  // vibration on.
  const std::pair<const char*, bool*> fields[] = {
      {"SoundOn", &info.SoundOn}, {"MusicOn", &info.MusicOn}, {"TapticOn", &info.TapticOn}};
  for (const auto& [name, field] : fields) {
    auto it = in.find(name);
    if (it == in.end()) continue;
    // A number such as 1 does not pass for true. One such member discards the whole record, and
    // Load then falls back to all on.
    if (!it->is_boolean()) return std::nullopt;
    *field = it->get<bool>();
  }
  return info;
}

void AudioController::Settings::ReadFields(Engine::Assets::FieldReader& fields) {
  fields.Read("lightTapticDelay", lightTapticDelay);
}

void AudioController::Inject(Engine::Di::Container& container) {
  if (const Settings* settings = container.TryResolve<Settings>()) _settings = *settings;
  // A service set by code beforehand wins over the container's.
  if (!_haptics) _haptics = container.TryResolve<Engine::Services::Haptics>();
  if (!_mixer) _mixer = container.TryResolve<Engine::Audio::AudioMixer>();
}

void AudioController::ReadFields(Engine::Assets::FieldReader& fields) {
  fields.Read("clickSource", _clickSource);
  // A mixer's exposed volumes are run-time state even on the shared asset: its setters are
  // const, and the device follows their changes.
  if (fields.Read("mixer", _mixerAsset)) _mixer = _mixerAsset.get();
}

void AudioController::Initialize() {
  // Published before Load, whose updates raise OnInfoChanged, so a handler can already reach
  // Instance.
  s_instance = this;
  Load();
  // Counts as a pulse: the first rate-limited impact has to wait out the interval from here.
  _lastTapticTime = Engine::Time::Now();
}

void AudioController::Load() {
  _info = Others::DataSaver::Get<Info>().value_or(Info(true, true, true));
  UpdateSound(_info.SoundOn);
  UpdateMusic(_info.MusicOn);
}

void AudioController::UpdateSound(bool isOn) {
  _info.SoundOn = isOn;
  Others::DataSaver::Save(_info);
  SetVolume(kSoundGroup, isOn);
  Changed();
}

void AudioController::UpdateMusic(bool isOn) {
  _info.MusicOn = isOn;
  Others::DataSaver::Save(_info);
  SetVolume(kMusicGroup, isOn);
  Changed();
}

void AudioController::UpdateTaptic(bool isOn) {
  _info.TapticOn = isOn;
  Others::DataSaver::Save(_info);
  Changed();
}

void AudioController::SetVolume(const char* parameter, bool isOn) {
  if (_mixer) _mixer->SetFloat(parameter, isOn ? kOnDecibels : kOffDecibels);
}

void AudioController::Changed() {
  if (OnInfoChanged.HasHandlers()) OnInfoChanged.Raise(_info);
}

void AudioController::PlayClip(const Engine::Audio::AudioClip& clip) {
  if (_info.SoundOn && _clickSource) _clickSource->PlayOneShot(clip);
}

namespace {
Engine::Services::ImpactStyle Scaled(Engine::Services::ImpactStyle style, Others::VibrationLevel level) {
  return level == Others::VibrationLevel::Light ? Engine::Services::ImpactStyle::Light : style;
}
}  // namespace

void AudioController::TapticImpact(Engine::Services::ImpactStyle style) {
  if (Vibrates()) _haptics->Impact(Scaled(style, _vibration));
}

void AudioController::DelayedTapticImpact(Engine::Services::ImpactStyle style) {
  // The haptics pointer is tested only at the pulse itself, so the interval advances even without
  // a service.
  if (!_info.TapticOn || _vibration == Others::VibrationLevel::Off) return;
  const double now = Engine::Time::Now();
  // With the default 0.1 and a last pulse at 2.0, a call at 2.05 is dropped and one at 2.15 plays.
  // A dropped call leaves the time alone, so a steady stream still pulses.
  if (now > _lastTapticTime + static_cast<double>(_settings.lightTapticDelay)) {
    _lastTapticTime = now;
    if (_haptics) _haptics->Impact(Scaled(style, _vibration));
  }
}

void AudioController::TapticNotification(Engine::Services::NotificationType type) {
  if (!Vibrates()) return;
  // A notification is a pattern of strong pulses; light vibration keeps one soft tap of it.
  if (_vibration == Others::VibrationLevel::Light)
    _haptics->Impact(Engine::Services::ImpactStyle::Light);
  else
    _haptics->Notification(type);
}

void AudioController::OnDestroy() {
  // A controller initialized later has taken over the pointer and must keep it.
  if (s_instance == this) s_instance = nullptr;
}

}  // namespace Controllers
