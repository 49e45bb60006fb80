#pragma once
// The sound and the feel of the run's moments: a whoosh when a push-off swings back to the
// wall, a rope creak as the robber lowers himself, a thud on a kick, a coin on loot, a siren
// sting when he is caught, a metal crash on an air conditioner, a fanfare and the getaway
// car's engine on a win, a sad jingle on a loss, a click on UI taps.
//
// Listens to the game's static events (officers kicked, loot picked, caught, crashed, won,
// lost, the car gone) and to the robber's push-offs. Sounds play on its own AudioSource, as
// long as the player's sound switch (AudioController) is on; haptic pulses go through the
// AudioController too (its vibration switch), and never more often than `hapticInterval`,
// so a burst of moments gives one crisp pulse, not a buzz. The robber's states already pulse
// on push-offs, boosts, captures, losses and loot; the pulses here are for kicks, crashes,
// wins and taps.
//
// A scene component (prefabs/effects/game_feedback). Authored: "source" (the AudioSource;
// default: the one on this node), the clips "pushOff", "creak", "kick", "loot", "caught",
// "crash", "win", "lose", "car", "tap" (each optional), "crashEffect" (a PoolEffect prefab
// popped at the robber when he crashes, under the scene's "Effects"), "creakDistance" (world units of
// descent between two creaks), "carDelay" (seconds from the win to the engine starting, as
// the car pulls away), "hapticInterval" (seconds, at least 0.25), "buttons" (UI buttons
// whose clicks tap).
#include <cstddef>  // Event.h uses std::max_align_t
#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Weak.h"
#include "engine/services/Haptics.h"
#include "engine/ui/Button.h"  // complete: held through Weak
#include "game/character/movement/CharacterMoveController.h"

namespace Engine {
class Button;
}
namespace Engine::Assets {
class FieldReader;
class Prefab;
}  // namespace Engine::Assets
namespace Engine::Audio {
class AudioClip;
class AudioSource;
}  // namespace Engine::Audio
namespace Gameplay::Character {
class CharacterMoveController;
}
namespace Gameplay::Obstacles {
class Police;
}

namespace Presentation {

class GameFeedback : public Engine::Component {
 public:
  // Four pulses a second at most: faster ones blur into a buzz on a phone.
  static constexpr float kMinHapticInterval = 0.25f;

  void ReadFields(Engine::Assets::FieldReader& fields);
  // Finds the robber's mover through the container (CharacterController), when bound.
  void Inject(Engine::Di::Container& container) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  // The robber whose push-offs whoosh; for code-built scenes (the container sets it).
  void SetMover(Gameplay::Character::CharacterMoveController* mover);
  void SetSource(Engine::Audio::AudioSource* source) { _source = source; }
  // The buttons whose clicks tap; taken when the component is next enabled.
  void SetButtons(const std::vector<Engine::Button*>& buttons) {
    _buttons.clear();
    for (Engine::Button* button : buttons) _buttons.emplace_back(button);
  }

  // The moments, public so the authored UI and tests can play them.
  void PlayTap();
  void OnPushOff();
  void OnDescent(float y, float percent);
  void OnKick(glm::vec3 position);
  void OnLoot(const Engine::Assets::Prefab* effect, glm::vec3 position);
  void OnCaught(Gameplay::Obstacles::Police* police);
  void OnCrash();
  void OnWin();
  void OnLose();
  void OnCarLeft();
  // The getaway car pulling away (carDelay after the win).
  void PlayCar();

 private:
  using Clip = std::shared_ptr<const Engine::Audio::AudioClip>;
  void Play(const Clip& clip);
  // True when a pulse may play now (and books it).
  bool HapticSlot();
  void Impact(Engine::Services::ImpactStyle style);
  void Notify(Engine::Services::NotificationType type);
  void Subscribe();
  void Unsubscribe();

  Engine::Audio::AudioSource* _source = nullptr;
  Clip _pushOff, _creak, _kick, _loot, _caught, _crash, _win, _lose, _car, _tap;
  std::shared_ptr<const Engine::Assets::Prefab> _crashEffect;
  float _creakDistance = 1.5f;
  float _carDelay = 2.2f;
  float _hapticInterval = kMinHapticInterval;
  // Held weakly: at the end of a scene the robber and the buttons may go before this does.
  std::vector<Engine::Weak<Engine::Button>> _buttons;
  Engine::Weak<Gameplay::Character::CharacterMoveController> _mover;

  bool _subscribed = false;
  bool _haveDescent = false;
  float _lastCreakY = 0.0f;
  double _lastCreakTime = -1.0e9;
  double _lastHapticTime = -1.0e9;
  std::vector<Engine::EventToken> _buttonTokens;
  Engine::EventToken _pushOffToken;
};

}  // namespace Presentation
