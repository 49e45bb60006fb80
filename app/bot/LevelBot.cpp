#include "app/bot/LevelBot.h"

#include <algorithm>
#include <cmath>

#include <cstdio>
#include <cstdlib>
#include "engine/core/Time.h"
#include "engine/input/Input.h"

namespace App::Bot {

namespace {

// Where a finger rests that is not on a button: the lower half of the screen, the menu's
// start control.
constexpr float kFingerHeight = 0.25f;
// Frames a finger stays on a result button before lifting: a tap, not a brush.
constexpr int kTapFrames = 2;
// Frames to wait before tapping a button again that is still on screen.
constexpr int kTapRetryFrames = 180;

}  // namespace

LevelBot::LevelBot(Engine::Scene& scene, Engine::Di::Container& container, const BotSkill& skill,
                   std::uint64_t seed)
    : _view(scene, container), _skill(skill), _random(seed ^ 0xB07B07B07ull) {
  // Room for a busy level, so looking allocates nothing from the first frame.
  _world.hazards.reserve(128);
  _world.beams.reserve(16);
  _world.goals.reserve(64);
  _world.sleepingKicks.reserve(32);
  if (Ready()) _view.Observe(_world);
}

void LevelBot::QueueFrame(float delta) {
  if (!Ready()) return;
  _view.Track();
  const ScreenButton start = _view.StartButton();
  const ScreenButton result = _view.ContinueButton().visible ? _view.ContinueButton() : _view.RetryButton();
  if (start.visible) {
    PlayMenu();
  } else if (result.visible) {
    if (_playsOn) PlayButton(result);
  } else {
    _buttonFrames = 0;
    PlayDescent(delta);
  }
}

void LevelBot::PlayMenu() {
  // A finger still down from the last attempt lifts first: the start control wants a press.
  if (_pointerDown) {
    Release();
    return;
  }
  PressOverRobber();
  _lowestY = 1e9f;
  _stillFor = 0.0f;
  _plan = Plan{0.0f, 0.0f, _view.RobberPosition().x};
  _targetX = _plan.targetX;
  _sinceLook = 1e9f;
}

void LevelBot::PlayButton(const ScreenButton& button) {
  if (_pointerDown && _buttonFrames == 0) Release();  // the finger from the descent
  if (_pointerDown) {
    if (++_buttonFrames > kTapFrames) Release();
    return;
  }
  if (_buttonFrames == 0 || _buttonFrames > kTapRetryFrames) {
    Press(button.centre);
    _buttonFrames = 1;
    return;
  }
  ++_buttonFrames;
}

void LevelBot::PlayDescent(float delta) {
  switch (_view.State()) {
    case RobberState::Roof:
      // Holding on from the start control: the descent begins with the finger down.
      if (!_pointerDown) PressOverRobber();
      return;
    case RobberState::Move:
      break;
    case RobberState::Boost:
    case RobberState::Pick:
      // The game aims the robber where he is when he moves on: lift now, press again then.
      if (_pointerDown) Release();
      _aimStale = true;
      _sinceLook = 1e9f;
      return;
    default:
      if (_pointerDown) Release();
      return;
  }

  _sinceLook += delta;
  _stillFor += delta;
  if (_sinceLook >= _skill.reactionTime) Look();
  const bool hold = _plan.Holds(_planTime);
  _planTime += delta;
  if (!hold) {
    if (_pointerDown) Release();
    return;
  }
  if (_aimStale || !_pointerDown) {
    if (_pointerDown)
      Release();
    else
      PressOverRobber();
    return;
  }
  const float x = PointerXFor(_targetX);
  const float width = _view.ScreenSize().x;
  if (x < 1.0f || x > width - 1.0f) {
    // The aim lies beyond the screen's edge from this press: lift and press again nearer.
    Release();
    _aimStale = true;
    return;
  }
  MoveTo({x, _pointer.y});
}

void LevelBot::Look() {
  _view.Observe(_world);
  const float previous = _plan.targetX;
  // Progress is measured by the lowest point reached; hanging in place wears patience down.
  if (_world.robber.y < _lowestY - 0.05f) {
    _lowestY = _world.robber.y;
    _stillFor = 0.0f;
  }
  _plan = _planner.Choose(_world, _skill, previous, _stillFor > _skill.patience);
  // The hand's error comes with a new aim; holding on to the same aim keeps the same error.
  if (std::abs(_plan.targetX - previous) > 0.05f || _skill.aimNoise == 0.0f) {
    _targetX = std::clamp(_plan.targetX + Gaussian() * _skill.aimNoise, _world.moves.widthMin,
                          _world.moves.widthMax);
  }
  _planTime = 0.0f;
  _sinceLook = 0.0f;
}

void LevelBot::PressOverRobber() {
  const glm::vec2 screen = _view.ScreenSize();
  const float sensitivity = std::max(_world.moves.widthSensitivity, 1e-3f);
  const float robberX = _view.RobberPosition().x;
  // Pressed where the same drag scale puts the whole facade on screen, when it fits.
  const float x =
      std::clamp(screen.x * 0.5f + robberX * screen.y / sensitivity, screen.x * 0.1f, screen.x * 0.9f);
  Press({x, screen.y * kFingerHeight});
  _pressWorldX = robberX;
  _pressPointerX = x;
  _aimStale = false;
}

float LevelBot::PointerXFor(float targetX) const {
  const float sensitivity = std::max(_world.moves.widthSensitivity, 1e-3f);
  return _pressPointerX + (targetX - _pressWorldX) * _view.ScreenSize().y / sensitivity;
}

void LevelBot::Press(glm::vec2 at) {
  Engine::Input::Queue(Engine::InputEvent::Pointer(Engine::InputEvent::Type::PointerDown, at));
  _pointer = at;
  _pointerDown = true;
}

void LevelBot::MoveTo(glm::vec2 at) {
  if (at == _pointer) return;
  Engine::Input::Queue(Engine::InputEvent::Pointer(Engine::InputEvent::Type::PointerMove, at));
  _pointer = at;
}

void LevelBot::Release() {
  Engine::Input::Queue(Engine::InputEvent::Pointer(Engine::InputEvent::Type::PointerUp, _pointer));
  _pointerDown = false;
}

float LevelBot::Gaussian() {
  // Box-Muller on the bot's own source.
  const float u1 = std::max(_random.Value(), 1e-6f);
  const float u2 = _random.Value();
  return std::sqrt(-2.0f * std::log(u1)) * std::cos(6.2831853f * u2);
}

}  // namespace App::Bot
