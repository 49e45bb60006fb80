/*
 * Runs the settings menu's open and close animation and sets the icons of its switches.
 * SettingsClick flips _isActive, then plays the matching animator state from a point worked out
 * from what is playing now, using the hash-to-clip map that Initialize fills. ToMenu skips the
 * animation and puts the menu straight into its closed pose. Switches the menu lacks have null
 * pointers, which the methods here pass over.
 */
#include "game/presentation/settings/SettingsUi.h"

#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"
#include "engine/assets/FieldReader.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiEnumNames.h"
#include "game/foundation/Bounds.h"

namespace Packages::UI {

void SettingsUi::OnOffIcons::ReadFields(Engine::Assets::FieldReader& fields) {
  fields.Require("on", On);
  fields.Require("off", Off);
}

void SettingsUi::ButtonInfo::ReadFields(Engine::Assets::FieldReader& fields) {
  fields.Require("image", Image);
  fields.Require("button", Button);
  fields.Require("icons", Icons);
}

void SettingsUi::ReadFields(Engine::Assets::FieldReader& fields) {
  fields.Require("soundButtonInfo", _soundButtonInfo);
  fields.Read("vibrationButtonInfo", _vibrationButtonInfo);
  fields.Read("musicButtonInfo", _musicButtonInfo);
  fields.Require("openClip", openClip);
  fields.Require("closeClip", closeClip);
}

void SettingsUi::Awake() { Initialize(); }

void SettingsUi::Initialize() {
  _animator = Get<Engine::Animator>();
  if (!_animator)
    Engine::Log::Error("SettingsUi on \"" + GetNode().Name() +
                       "\": no Animator on the node; the menu cannot open");
  // The map holds plain pointers; openClip and closeClip own the clips. If either is replaced,
  // Initialize must run again, which overwrites both entries.
  hashToClip[openSettingsHash] = openClip.get();
  hashToClip[closeSettingsHash] = closeClip.get();
}

const Engine::AnimationClip* SettingsUi::GetClipFromHash(std::int32_t hash) const {
  const auto found = hashToClip.find(hash);
  return found == hashToClip.end() ? nullptr : found->second;
}

float SettingsUi::GetCurrentAnimatorTime(const Engine::Animator& animator, int layer) const {
  const Engine::AnimatorStateInfo state = animator.GetCurrentStateInfo(layer);
  const Engine::AnimationClip* clip = GetClipFromHash(state.fullPathHash);
  // A 1-second clip at normalized time 0.3 gives 0.3 seconds.
  return clip ? clip->length * state.normalizedTime : 0.0f;
}

void SettingsUi::SettingsClick() {
  // Flipped before the animator check, so IsActive follows the clicks even when nothing can play.
  _isActive = !_isActive;
  if (!_animator) return;
  const std::int32_t playing = _animator->GetCurrentStateInfo(0).fullPathHash;
  // Used when neither menu state is playing: opening starts at the beginning, closing goes
  // straight to its end.
  float start = _isActive ? 0.0f : 1.0f;
  // Opening interrupted at 0.3 seconds starts the closing at 0.7. The clamp covers a time past the
  // end: 2.5 seconds gives -1.5, which becomes 0, a full run.
  if (playing == openSettingsHash || playing == closeSettingsHash)
    start = Extensions::Clamp01(1.0f - GetCurrentAnimatorTime(*_animator, 0));
  _animator->Play(_isActive ? openSettingsHash : closeSettingsHash, 0, start);
}

// Changes only whether the buttons take taps; the switches stay as visible as they were.
void SettingsUi::ActivateButtons(bool activate) {
  for (ButtonInfo* info : {&_soundButtonInfo, &_vibrationButtonInfo, &_musicButtonInfo})
    if (info->Button) info->Button->SetInteractable(activate);
}

void SettingsUi::ToMenu() {
  // Set directly rather than through SettingsClick, which would open a closed menu. The next click
  // then opens it from the start, since the close state stands at its end.
  _isActive = false;
  for (ButtonInfo* info : {&_musicButtonInfo, &_vibrationButtonInfo, &_soundButtonInfo})
    if (info->Image) info->Image->GetNode().SetActive(false);
  // The animator would otherwise hold the open pose and show the switches again; the end of
  // the close state is the closed pose.
  if (_animator) _animator->Play(closeSettingsHash, 0, 1.0f);
}

namespace {

// A null image means the menu has no such switch, so callers may update all three without asking.
void ShowSwitch(const SettingsUi::ButtonInfo& info, bool active) {
  if (Engine::Image* image = info.Image) image->SetIcon(active ? info.Icons.On : info.Icons.Off);
}

}  // namespace

void SettingsUi::UpdateSound(bool active) { ShowSwitch(_soundButtonInfo, active); }

void SettingsUi::UpdateTaptic(bool active) { ShowSwitch(_vibrationButtonInfo, active); }

void SettingsUi::UpdateMusic(bool active) { ShowSwitch(_musicButtonInfo, active); }

}  // namespace Packages::UI
