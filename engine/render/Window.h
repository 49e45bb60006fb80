#pragma once
// The desktop window and its OpenGL context (SDL2): portrait by default, resizable,
// high-DPI aware (sizes for drawing are in physical pixels), fullscreen on request.
// Window events are handled here (close, focus and app lifecycle, resize); every event is
// also handed to the caller, which translates input (engine/input).
#include <cstdint>
#include <memory>
#include <string>

#include <SDL.h>
#include <glm/vec2.hpp>

namespace Engine {

struct WindowOptions {
  std::string title = "Rappel";
  int width = 540;  // logical size (screen points), before high-DPI scaling
  int height = 960;
  bool fullscreen = false;  // desktop-sized borderless fullscreen
  bool resizable = true;
  bool hidden = false;  // tests render off-screen without showing a window
  bool vsync = true;    // swap interval 1, falling back to 0 where refused
  // Ask for GLES 3.0 only (what phones give); tests use it to prove the shaders are ES-valid.
  bool gles = false;
};

class Window {
 public:
  // Null, with the reason in `error`, if SDL video or a GL 3.3 core (or GLES 3.0) context is
  // not available. The context is current on return.
  static std::unique_ptr<Window> Create(const WindowOptions& options, std::string& error);
  // Settles what SDL's video start-up reads from the environment; call it on the main thread
  // before other threads run (it may set variables), ahead of Create. The game takes no text
  // input, so on X11 the input method gets an empty compose table rather than parsing the
  // locale's (several milliseconds of every start-up); a table the user named is kept.
  static void PrepareEnvironment();
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Drains SDL's event queue; each event is handled, then passed to `callback(const
  // SDL_Event&)`. Generic so a capturing lambda costs no allocation per frame.
  template <typename Callback>
  void PollEvents(Callback&& callback) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      HandleEvent(event);
      callback(event);
    }
  }
  void PollEvents() {
    PollEvents([](const SDL_Event&) {});
  }
  // What PollEvents does with each event before the callback.
  void HandleEvent(const SDL_Event& event);

  // The user closed the window (or SDL_QUIT arrived).
  bool QuitRequested() const { return _quitRequested; }
  void RequestQuit() { _quitRequested = true; }
  // Focus lost, minimized, hidden (a browser tab out of sight) or sent to the background: the
  // game should pause.
  bool IsPaused() const { return _paused; }
  // True once after the window came back from a pause. The pause and the return may arrive
  // in one batch of events (a browser draws no frames in a hidden tab), so the caller cannot
  // tell from IsPaused alone that time passed away from the game.
  bool TakeResumed();
  // True once after the drawable size changed; the caller resizes the renderer.
  bool TakeResized();

  glm::ivec2 DrawableSize() const;  // physical pixels
  glm::ivec2 LogicalSize() const;   // screen points
  bool IsFullscreen() const { return _fullscreen; }
  bool SetFullscreen(bool fullscreen);
  bool ToggleFullscreen() { return SetFullscreen(!_fullscreen); }
  bool VsyncEnabled() const { return _vsync; }
  bool IsGles() const { return _gles; }

  void SwapBuffers();
  // Waits until the GL has drawn everything asked of it (the frame is on screen).
  void FinishFrame();
  // Sleeps so frames come no faster than `framesPerSecond` (Time::targetFrameRate); <= 0
  // returns at once. Measured from the previous call, so work done in the frame counts.
  void LimitFrameRate(int framesPerSecond);

  SDL_Window* Handle() const { return _window; }

 private:
  Window() = default;
  void Resume();

  SDL_Window* _window = nullptr;
  SDL_GLContext _context = nullptr;
  bool _quitRequested = false;
  bool _paused = false;
  bool _resumed = false;
  bool _resized = false;
  bool _fullscreen = false;
  bool _vsync = false;
  bool _gles = false;
  std::uint64_t _lastFrameCounter = 0;
};

}  // namespace Engine
