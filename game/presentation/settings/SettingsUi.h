#pragma once
// The small settings menu beside the gear: opens and closes through its own animator (states
// "OpenSettings" and "CloseSettings" on the base layer), reversing mid-way from the matching
// point, and shows the on/off icons of its sound and vibration switches and, where the menu
// has one, of its music switch.
//
// The menu's node carries the Animator. The open and close clips are authored 1 second long
// (play them faster with the state's speed): a reversal starts the other state at one minus
// the seconds played, which is the mirrored point only for 1-second clips.
//
// Initialize runs when the node is first active, so no authored control has to call it
// before the first click; calling it again is harmless.
//
// Authored: "soundButtonInfo" ({ "image": "@Path:Image", "button": "@Path:Button", "icons":
// { "on": "SoundOn", "off": "SoundOff" } }), "openClip", "closeClip" (clip assets, required);
// "vibrationButtonInfo", "musicButtonInfo" (the same shape, optional: the game's menu sets
// the vibration's strength on an options row instead of an on/off icon).
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "engine/core/Component.h"
#include "engine/core/Hash.h"
#include "engine/ui/Image.h"

namespace Engine {
class AnimationClip;
class Animator;
class Button;
namespace Assets {
class FieldReader;
}
}  // namespace Engine

namespace Packages::UI {

class SettingsUi : public Engine::Component {
 public:
  struct OnOffIcons {
    Engine::ImageIcon On = Engine::ImageIcon::None;
    Engine::ImageIcon Off = Engine::ImageIcon::None;
    void ReadFields(Engine::Assets::FieldReader& fields);
  };
  struct ButtonInfo {
    Engine::Image* Image = nullptr;
    Engine::Button* Button = nullptr;
    OnOffIcons Icons;
    void ReadFields(Engine::Assets::FieldReader& fields);
  };

  static constexpr std::string_view animBaseLayer = "Base Layer";
  const std::int32_t openSettingsHash = Engine::StringToHash("Base Layer.OpenSettings");
  const std::int32_t closeSettingsHash = Engine::StringToHash("Base Layer.CloseSettings");

  // Finds the node's animator and maps both states to their clips.
  void Initialize();
  // Opens a closed (or closing) menu, closes an open (or opening) one.
  void SettingsClick();
  // The run starts: the switches stop taking taps.
  void ToGame() { ActivateButtons(false); }
  // Back in the menu: closed at once, switches hidden.
  void ToMenu();
  void ActivateButtons(bool activate);
  // Which icon the switches show.
  void UpdateSound(bool active);
  void UpdateTaptic(bool active);
  void UpdateMusic(bool active);

  // Seconds played of the clip of the state on `layer`: the clip's length times the state's
  // normalized time; 0 when the state is neither of the menu's.
  float GetCurrentAnimatorTime(const Engine::Animator& animator, int layer) const;
  // The clip of a state-path hash, or null.
  const Engine::AnimationClip* GetClipFromHash(std::int32_t hash) const;

  // The menu is open or opening.
  bool IsActive() const { return _isActive; }
  const ButtonInfo& SoundButtonInfo() const { return _soundButtonInfo; }
  const ButtonInfo& VibrationButtonInfo() const { return _vibrationButtonInfo; }
  // Image and Button are null when the menu has no such switch.
  const ButtonInfo& MusicButtonInfo() const { return _musicButtonInfo; }

  void Awake() override;
  void ReadFields(Engine::Assets::FieldReader& fields);

 private:
  ButtonInfo _soundButtonInfo;
  ButtonInfo _vibrationButtonInfo;
  ButtonInfo _musicButtonInfo;
  Engine::Animator* _animator = nullptr;  // on the same node
  bool _isActive = false;
  std::shared_ptr<const Engine::AnimationClip> openClip;
  std::shared_ptr<const Engine::AnimationClip> closeClip;
  std::unordered_map<std::int32_t, const Engine::AnimationClip*> hashToClip;
};

}  // namespace Packages::UI
