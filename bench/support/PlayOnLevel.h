#pragma once
// A shipped level in play for the benchmarks: the game opened on level N, then a held press
// from the menu and a steady sideways drag, the way a player steers down the facade. When an
// attempt ends the finger lifts, taps the result panel's button (as the level bot does) and
// presses again once the menu is back, so every further frame is either play or the game's
// own way back to it. Fed frame by frame; deterministic with a fixed frame time.
#include <cmath>
#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "app/Session.h"
#include "app/bot/LevelView.h"
#include "engine/input/Input.h"
#include "game/flow/GameStatesManager.h"

namespace Bench {

// The state on top, if the game has one yet (none before its first frame).
inline bool InState(States::State state) {
  const auto* manager = Managers::GameStatesManager::Instance();
  const auto* top = manager ? manager->TopState() : nullptr;
  return top && top->Name() == state;
}
inline bool InPlay() { return InState(States::State::Game); }
inline bool InMenu() { return InState(States::State::Menu); }

// Shipped level `level` (1-based, as --level takes it). Null, with `error` set, when it
// cannot open.
inline std::unique_ptr<App::Session> OpenShippedLevel(App::Options options, int level, std::string& error) {
  options.scene.clear();  // the game scene
  options.level = level;
  int status = 0;
  return App::Session::Open(options, status, error);
}

class PlayDriver {
 public:
  // Queues this frame's input; call before each Step. `view` shows the result panels.
  void Feed(const App::Bot::LevelView& view) {
    if (_tapping) {  // the result button, pressed last frame
      Engine::Input::Queue({Engine::InputEvent::Type::PointerUp, _at});
      _tapping = false;
      return;
    }
    const bool playing = InPlay();
    if (_held && !playing && !_inAttempt) {
      // Pressed, the descent not begun yet; a press the menu did not take (it was still
      // fading in) lifts and comes again.
      if (++_frame > kStartFrames) {
        Engine::Input::Queue({Engine::InputEvent::Type::PointerUp, _at});
        _held = false;
      }
      return;
    }
    if (playing) _inAttempt = true;
    if (_held && !playing && _inAttempt) {
      Engine::Input::Queue({Engine::InputEvent::Type::PointerUp, _at});
      _held = false;
      _inAttempt = false;
      return;
    }
    if (!_held) {
      if (!InMenu() ||
          !view.StartButton()
               .visible) {  // a result panel (tapped once a second), or a fade: wait for the menu
        const App::Bot::ScreenButton retry = view.RetryButton(), next = view.ContinueButton();
        const App::Bot::ScreenButton& button = retry.visible ? retry : next;
        if (button.visible && ++_waited % 60 == 0) {
          _at = button.centre;
          Engine::Input::Queue({Engine::InputEvent::Type::PointerDown, _at});
          _tapping = true;
        }
        return;
      }
      _at = kHold;
      Engine::Input::Queue({Engine::InputEvent::Type::PointerDown, _at});
      _held = true;
      _frame = 0;
      return;
    }
    // A sweep of a third of the screen each way, every two seconds at 60 Hz.
    ++_frame;
    _at = {kHold.x + kSweepPixels * std::sin(float(_frame) * kRadiansPerFrame), kHold.y};
    Engine::Input::Queue({Engine::InputEvent::Type::PointerMove, _at});
  }

 private:
  static constexpr glm::vec2 kHold{270.0f, 200.0f};  // the menu's hold point, pixels from bottom-left
  static constexpr float kSweepPixels = 90.0f;
  static constexpr float kRadiansPerFrame = 6.2831853f / 120.0f;
  static constexpr long kStartFrames = 240;  // the menu's hold through the roof exchange

  glm::vec2 _at = kHold;
  bool _held = false;
  bool _inAttempt = false;
  bool _tapping = false;
  long _waited = 0;
  long _frame = 0;
};

}  // namespace Bench
