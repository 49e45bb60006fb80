/*
 * Turns gameplay events into sounds and haptic pulses. Each handler picks a clip or a pulse style
 * and passes it to Play, Impact or Notify, which check the player's switches at that moment.
 * Impact and Notify share one time slot, while creaks have their own distance and time limits.
 * Subscriptions last from OnEnable to OnDisable, with _subscribed guarding against doing either
 * twice; the mover and the buttons are held weakly and checked before each use.
 */
#include "game/presentation/feedback/GameFeedback.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/assets/FieldReader.h"
#include "engine/assets/Prefab.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/core/Weak.h"
#include "engine/di/Container.h"
#include "engine/loop/Routine.h"
#include "engine/ui/Button.h"
#include "game/character/controller/CharacterController.h"
#include "game/character/movement/CharacterMoveController.h"
#include "game/character/states/MoveState.h"
#include "game/character/states/PickBonusState.h"
#include "game/foundation/PoolManager.h"
#include "game/obstacles/police/Police.h"
#include "game/presentation/AudioController.h"
#include "game/presentation/PoolEffect.h"
#include "game/run/car/Car.h"

namespace Presentation {

namespace {

using Gameplay::Character::CharacterController;
using Gameplay::Character::MoveState;
using Gameplay::Character::FSM::PickBonusState;

// The creak is a long sound: one at a time, however fast the robber drops (boosts).
constexpr double kMinCreakInterval = 0.45;

// The component may be destroyed during the wait, so the routine holds it weakly and tests it
// again before calling the moment.
Engine::Routine PlayLater(Engine::Weak<GameFeedback> self, float delay, void (GameFeedback::*moment)()) {
  co_await Engine::Seconds{delay};
  if (self) (self.Get()->*moment)();
}

}  // namespace

void GameFeedback::ReadFields(Engine::Assets::FieldReader& fields) {
  fields.Read("source", _source);
  fields.Read("pushOff", _pushOff);
  fields.Read("creak", _creak);
  fields.Read("kick", _kick);
  fields.Read("loot", _loot);
  fields.Read("caught", _caught);
  fields.Read("crash", _crash);
  fields.Read("win", _win);
  fields.Read("lose", _lose);
  fields.Read("car", _car);
  fields.Read("tap", _tap);
  fields.Read("crashEffect", _crashEffect);
  // The ranges here are tested as negated comparisons, so a NaN is rejected too.
  if (fields.Read("creakDistance", _creakDistance) && !(_creakDistance > 0.0f))
    fields.Fail("creakDistance", "expected world units, more than 0");
  if (fields.Read("carDelay", _carDelay) && !(_carDelay >= 0.0f))
    fields.Fail("carDelay", "expected seconds, 0 or more");
  if (fields.Read("hapticInterval", _hapticInterval) && !(_hapticInterval >= kMinHapticInterval))
    fields.Fail("hapticInterval", "expected seconds, at least 0.25 (four pulses a second at most)");
  fields.Read("buttons", _buttons);
}

void GameFeedback::Inject(Engine::Di::Container& container) {
  if (_mover) return;  // set by code
  // SetMover also subscribes when the component is already enabled, so this may run before or
  // after OnEnable.
  if (auto* character = container.TryResolve<CharacterController>())
    SetMover(character->GetNode().Get<Gameplay::Character::CharacterMoveController>());
}

void GameFeedback::Awake() {
  if (!_source) _source = GetNode().Get<Engine::Audio::AudioSource>();
}

void GameFeedback::OnEnable() { Subscribe(); }
void GameFeedback::OnDisable() { Unsubscribe(); }

// Carries the push-off subscription over from the old mover to the new one. The token is cleared
// in between because it belongs to the old mover's event. While the component is disabled only the
// pointer changes, and Subscribe connects it later.
void GameFeedback::SetMover(Gameplay::Character::CharacterMoveController* mover) {
  // Setting the same mover again must not add a second subscription, or each push-off would sound
  // twice.
  if (mover == _mover.Get()) return;
  if (auto* old = _mover.Get(); old && _pushOffToken.IsValid()) old->OnPushOver.Unsubscribe(_pushOffToken);
  _pushOffToken = {};
  _mover = Engine::Weak<Gameplay::Character::CharacterMoveController>(mover);
  if (mover && _subscribed) _pushOffToken = mover->OnPushOver.Subscribe(this, &GameFeedback::OnPushOff);
}

// The static events outlive every scene: subscriptions follow the component's enabled life,
// so a feedback switched off or destroyed is never called.
void GameFeedback::Subscribe() {
  if (_subscribed) return;
  _subscribed = true;
  Gameplay::Obstacles::Police::OnPunched.Subscribe(this, &GameFeedback::OnKick);
  PickBonusState::OnLootPicked.Subscribe(this, &GameFeedback::OnLoot);
  MoveState::OnCaught.Subscribe(this, &GameFeedback::OnCaught);
  MoveState::OnBreak.Subscribe(this, &GameFeedback::OnCrash);
  CharacterController::OnWin.Subscribe(this, &GameFeedback::OnWin);
  CharacterController::OnLose.Subscribe(this, &GameFeedback::OnLose);
  CharacterController::OnMoveDown.Subscribe(this, &GameFeedback::OnDescent);
  Gameplay::Car::OnLeft.Subscribe(this, &GameFeedback::OnCarLeft);
  if (auto* mover = _mover.Get()) _pushOffToken = mover->OnPushOver.Subscribe(this, &GameFeedback::OnPushOff);
  // One token is stored per button, an empty one where the button is gone, so that positions match
  // those in _buttons.
  _buttonTokens.clear();
  for (const auto& button : _buttons)
    _buttonTokens.push_back(button ? button->onClick.Subscribe(this, &GameFeedback::PlayTap)
                                   : Engine::EventToken{});
}

void GameFeedback::Unsubscribe() {
  if (!_subscribed) return;
  _subscribed = false;
  Gameplay::Obstacles::Police::OnPunched.Unsubscribe(this, &GameFeedback::OnKick);
  PickBonusState::OnLootPicked.Unsubscribe(this, &GameFeedback::OnLoot);
  MoveState::OnCaught.Unsubscribe(this, &GameFeedback::OnCaught);
  MoveState::OnBreak.Unsubscribe(this, &GameFeedback::OnCrash);
  CharacterController::OnWin.Unsubscribe(this, &GameFeedback::OnWin);
  CharacterController::OnLose.Unsubscribe(this, &GameFeedback::OnLose);
  CharacterController::OnMoveDown.Unsubscribe(this, &GameFeedback::OnDescent);
  Gameplay::Car::OnLeft.Unsubscribe(this, &GameFeedback::OnCarLeft);
  if (auto* mover = _mover.Get(); mover && _pushOffToken.IsValid())
    mover->OnPushOver.Unsubscribe(_pushOffToken);
  _pushOffToken = {};
  // A robber or button destroyed before this component took its subscriptions with it.
  for (std::size_t i = 0; i < _buttons.size() && i < _buttonTokens.size(); ++i)
    if (Engine::Button* button = _buttons[i].Get()) button->onClick.Unsubscribe(_buttonTokens[i]);
  _buttonTokens.clear();
}

// A missing clip, source or AudioController means silence, not an error, so handlers need no
// checks of their own. The switch is read when the sound is due: a delayed PlayCar obeys a change
// made since the win.
void GameFeedback::Play(const Clip& clip) {
  Controllers::AudioController* audio = Controllers::AudioController::Instance();
  if (!clip || !_source || !audio || !audio->GetInfo().SoundOn) return;
  _source->PlayOneShot(*clip);
}

// At an interval of 0.25, a pulse at 10.0 refuses one at 10.25 and allows one at 10.26. A refused
// pulse does not move the stored time, so a steady burst cannot hold off the next pulse for good.
bool GameFeedback::HapticSlot() {
  const double now = Engine::Time::Now();
  // Strictly more than the interval apart: no window of one second ever holds a fifth pulse.
  if (now - _lastHapticTime <= _hapticInterval) return false;
  _lastHapticTime = now;
  return true;
}

void GameFeedback::Impact(Engine::Services::ImpactStyle style) {
  Controllers::AudioController* audio = Controllers::AudioController::Instance();
  // HapticSlot comes last because it books the slot: a pulse muted by the vibration switch must
  // not use it up.
  if (audio && audio->GetInfo().TapticOn && HapticSlot()) audio->TapticImpact(style);
}

void GameFeedback::Notify(Engine::Services::NotificationType type) {
  Controllers::AudioController* audio = Controllers::AudioController::Instance();
  // The slot is shared with Impact, so a win 0.1 seconds after a kick's pulse gets no pulse of its
  // own.
  if (audio && audio->GetInfo().TapticOn && HapticSlot()) audio->TapticNotification(type);
}

void GameFeedback::PlayTap() {
  Play(_tap);
  Impact(Engine::Services::ImpactStyle::Light);
}

void GameFeedback::OnPushOff() { Play(_pushOff); }

// Creaks as the rope pays out: every creakDistance of descent. A report above the last creak
// (a new run from the roof) starts counting again from there.
void GameFeedback::OnDescent(float y, float) {
  // The first report only sets the mark; without _haveDescent a start below 0 would be measured
  // from the field's initial 0.
  if (!_haveDescent || y > _lastCreakY) {
    _haveDescent = true;
    _lastCreakY = y;
    return;
  }
  // With creakDistance 1.5 and the mark at 10, a report at 9 is too near, while one at 8.4 passes
  // and becomes the new mark.
  if (_lastCreakY - y < _creakDistance) return;
  _lastCreakY = y;
  const double now = Engine::Time::Now();
  // The mark has already moved, so a creak that comes too soon is dropped, not postponed: the next
  // one needs another full creakDistance.
  if (now - _lastCreakTime < kMinCreakInterval) return;
  _lastCreakTime = now;
  Play(_creak);
}

void GameFeedback::OnKick(glm::vec3) {
  Play(_kick);
  Impact(Engine::Services::ImpactStyle::Heavy);
}

void GameFeedback::OnLoot(const Engine::Assets::Prefab*, glm::vec3) { Play(_loot); }

void GameFeedback::OnCaught(Gameplay::Obstacles::Police*) { Play(_caught); }

void GameFeedback::OnCrash() {
  Play(_crash);
  Impact(Engine::Services::ImpactStyle::Heavy);
  Pool::PoolManager* pool = Pool::PoolManager::Instance();
  Gameplay::Character::CharacterMoveController* mover = _mover.Get();
  // The sound and the pulse are already out, so a crash without an effect prefab, a mover or a
  // pool loses only the effect.
  if (!_crashEffect || !mover || !pool) return;
  // The glm constructor takes w first, so this quaternion is the identity and the effect appears
  // unrotated.
  pool->PopOrCreate<Pool::PoolEffect>(*_crashEffect, mover->GetNode().Position(),
                                      glm::quat(1.0f, 0.0f, 0.0f, 0.0f),
                                      GetNode().GetScene().Find("Effects"));
}

void GameFeedback::OnWin() {
  Play(_win);
  Notify(Engine::Services::NotificationType::Success);
  // Without a car clip no routine is started, since the wait would end in silence.
  if (_car) StartRoutine(PlayLater(Engine::Weak<GameFeedback>(this), _carDelay, &GameFeedback::PlayCar));
}

void GameFeedback::PlayCar() { Play(_car); }

void GameFeedback::OnLose() { Play(_lose); }

void GameFeedback::OnCarLeft() { Impact(Engine::Services::ImpactStyle::Light); }

}  // namespace Presentation
