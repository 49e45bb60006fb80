#pragma once
// A shipped level in play for the benchmarks: the game opened on level N, then a held press
// from the menu and a steady sideways drag, the way a player steers down the facade. When an
// attempt ends the finger lifts, and presses again once the menu is back, so every further
// frame is either play or the game's own way back to it. Fed frame by frame; deterministic
// with a fixed frame time.
#include <cmath>
#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "app/Session.h"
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
  // Queues this frame's input; call before each Step.
  void Feed() {
    const bool playing = InPlay();
    if (_held && !playing && !_inAttempt) return;  // pressed, the descent not begun yet
    if (playing) _inAttempt = true;
    if (_held && !playing && _inAttempt) {
      Engine::Input::Queue({Engine::InputEvent::Type::PointerUp, _at});
      _held = false;
      _inAttempt = false;
      return;
    }
    if (!_held) {
      if (!InMenu()) return;  // a card or a fade: wait for the menu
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

  glm::vec2 _at = kHold;
  bool _held = false;
  bool _inAttempt = false;
  long _frame = 0;
};

}  // namespace Bench
