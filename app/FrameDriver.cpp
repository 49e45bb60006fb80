#include "app/FrameDriver.h"

#include "app/PortraitView.h"
#include "engine/input/Input.h"
#include "engine/render/Window.h"

namespace App {

bool FrameDriver::Open(const Options& options, std::string& error) {
  _options = options;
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
  if (window) {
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
      // Escape leaves the game on the desktop, as closing the window does; progress is saved
      // as it is made, so nothing is lost.
      if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE && event.key.repeat == 0) {
        _quitRequested = true;
      }
    });
    if (_fullscreenToggleRequested) {
      _fullscreenToggleRequested = false;
      window->ToggleFullscreen();
    }
    if (window->QuitRequested() || _quitRequested) return Next::End;
    // The time in the background is not game time.
    if (window->TakeResumed()) _clockStarted = false;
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
    _keyboardPointer.Feed(Engine::Input::PendingEvents(), glm::vec2(PortraitViewFor(drawable).size), delta);
  }
  if (_recorder.IsOpen()) _recorder.RecordFrame(delta);
  ++_frame;
  return Next::Step;
}

bool FrameDriver::Close(std::string& error) {
  if (_recorder.IsOpen() && !_recorder.Close()) {
    error = _recorder.Error();
    return false;
  }
  return true;
}

}  // namespace App
