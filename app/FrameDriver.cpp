#include "app/FrameDriver.h"

#include "app/PortraitView.h"
#include "engine/core/QuitRequest.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Window.h"
#include "engine/ui/FocusNavigator.h"

namespace App {

namespace {

// How late a frame may come before it counts as late. A desktop frame is timed from its start
// to its swap: the work itself, or the display's frame when the swap waits for it, within a
// hair of the budget. The browser's frames are the intervals between its frame callbacks,
// which jitter by a millisecond or two; a frame that missed the display comes a whole display
// frame later.
#ifdef __EMSCRIPTEN__
constexpr float kLateShare = 1.5f;
#else
constexpr float kLateShare = 1.05f;
#endif

}  // namespace

bool FrameDriver::Open(const Options& options, std::string& error) {
  _options = options;
  if (options.AdaptsRenderScale())
    _renderScale.Adapt();
  else
    _renderScale.Fix(options.renderScale.value_or(1.0f));
  if (!options.script.empty()) {
    if (!_script.Load(options.script)) {
      error = _script.Error();
      return false;
    }
    _hasScript = true;
    if (const auto frameTime = _script.FrameTime()) _options.frameTime = *frameTime;
  }
  if (!options.replay.empty()) {
    if (!_replayer.Load(options.replay)) {
      error = _replayer.Error();
      return false;
    }
    _replaying = true;
  }
  if (!options.record.empty() && !_recorder.Open(options.record)) {
    error = _recorder.Error();
    return false;
  }
  return true;
}

float FrameDriver::MeasureClock() {
  const auto now = std::chrono::steady_clock::now();
  if (!_clockStarted) {
    _clockStarted = true;
    _lastTick = now;
    return _options.frameTime;
  }
  const float elapsed = std::chrono::duration<float>(now - _lastTick).count();
  _lastTick = now;
  return elapsed;
}

FrameDriver::Next FrameDriver::NextFrame(Engine::Window* window, float& delta) {
#ifndef __EMSCRIPTEN__
  if (Engine::QuitRequest::Raised()) return Next::End;  // a page is left by the browser, not by a key
#endif
  _frameTimed = false;
  if (window) {
    _frameStart = std::chrono::steady_clock::now();
    const glm::ivec2 drawable = window->DrawableSize();
    const glm::ivec2 logical = window->LogicalSize();
    _translator.SetDisplay(glm::vec2(drawable), logical.x > 0 ? float(drawable.x) / float(logical.x) : 1.0f,
                           glm::vec2(PortraitViewFor(drawable).origin));
    // A replay or the bot owns the input: live device events would change the run.
    window->PollEvents([this](const SDL_Event& event) {
      if (!_replaying && !_source) _translator.Feed(&event);
      if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F11 && event.key.repeat == 0) {
        _fullscreenToggleRequested = true;
      }
    });
    if (_fullscreenToggleRequested) {
      _fullscreenToggleRequested = false;
      window->ToggleFullscreen();
    }
    // Escape is the game's: it pauses a run, closes a card, and only in the main menu asks to
    // leave (QuitRequest), as closing the window does; progress is saved as it is made.
    if (window->QuitRequested()) return Next::End;
    // The time in the background is not game time, and the frames before it say nothing
    // about those after.
    if (window->TakeResumed()) {
      _clockStarted = false;
      _renderScale.Restart();
    }
    if (window->IsPaused()) {
      _clockStarted = false;
      return Next::Paused;
    }
  }

  if (_replaying) {
    if (!_replayer.NextFrame(delta)) return Next::End;
  } else {
    delta = window && !_options.fixedFrameTime ? MeasureClock() : _options.frameTime;
    // Script frames count from 1, as Time::FrameCount() does inside the frame.
    if (_hasScript) _script.QueueFrame(_frame + 1);
    if (_source) _source->QueueFrame(delta);
    const glm::ivec2 drawable =
        window ? window->DrawableSize() : glm::ivec2(_options.windowWidth, _options.windowHeight);
    // A card's buttons have the keys: Space presses the focused one, not the screen.
    _keyboardPointer.standAside = Engine::FocusNavigator::KeysTaken();
    _keyboardPointer.Feed(Engine::Input::PendingEvents(), glm::vec2(PortraitViewFor(drawable).size), delta);
  }
  if (_recorder.IsOpen()) _recorder.RecordFrame(delta);
  ++_frame;
  _frameTimed = window != nullptr;
  return Next::Step;
}

void FrameDriver::FramePresented() {
  if (!_frameTimed || !_renderScale.Adapts()) return;
  _frameTimed = false;
  const int rate = Engine::Time::targetFrameRate > 0 ? Engine::Time::targetFrameRate : 60;
  const float budget = 1.0f / static_cast<float>(rate);
  _renderScale.SetBudget(budget, budget * kLateShare);
#ifdef __EMSCRIPTEN__
  // The page cannot see its frame reach the screen: the browser shows it after this callback
  // and calls the next one once the display (and the GPU) took it. The time from one
  // callback to the next is the frame's.
  const float seconds = _lastFrameStart == std::chrono::steady_clock::time_point{}
                            ? 0.0f
                            : std::chrono::duration<float>(_frameStart - _lastFrameStart).count();
  _lastFrameStart = _frameStart;
#else
  const float seconds = std::chrono::duration<float>(std::chrono::steady_clock::now() - _frameStart).count();
#endif
  _renderScale.AddFrame(seconds);
}

bool FrameDriver::Close(std::string& error) {
  if (_recorder.IsOpen() && !_recorder.Close()) {
    error = _recorder.Error();
    return false;
  }
  return true;
}

}  // namespace App
