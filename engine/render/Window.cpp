/*
 * Opens an SDL window with a GL context and turns SDL's event stream into flags the main loop can
 * poll. Create tries desktop GL and then GLES, and hands back a window only once a context is
 * current on the calling thread. HandleEvent records quit, pause, resume and resize, and
 * TakeResumed and TakeResized clear what they report. LimitFrameRate paces frames against a
 * counter that Create starts and each call moves on.
 */
#include "engine/render/Window.h"

#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/render/GlApi.h"

namespace Engine {

namespace {

// SDL picks the window's pixel format from these attributes, so they must be set before
// SDL_CreateWindow. The reset stops one attempt's values leaking into the next.
void RequestContext(bool gles) {
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                      gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // The renderer draws straight into the window, so it needs depth there.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
}

}  // namespace

void Window::PrepareEnvironment() {
#if defined(__unix__) && !defined(__EMSCRIPTEN__) && !defined(__ANDROID__)
  // The final 0 keeps a value the user already set. Xlib reads the variable when it opens an input
  // method, so this has to run before Create to have an effect.
  setenv("XCOMPOSEFILE", "/dev/null", 0);
#endif
}

std::unique_ptr<Window> Window::Create(const WindowOptions& options, std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("SDL video unavailable: ") + SDL_GetError();
    return nullptr;
  }
  std::unique_ptr<Window> window(new Window());
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  // Desktop GL 3.3 core first; GLES 3.0 where only that exists (phones, some drivers).
  for (bool gles : {false, true}) {
    if (options.gles && !gles) continue;
    RequestContext(gles);
    window->_window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       options.width, options.height, flags);
    if (!window->_window) continue;
    window->_context = SDL_GL_CreateContext(window->_window);
    if (window->_context) {
      window->_gles = gles;
      break;
    }
    // The pixel format is fixed when a window is made, so the next attempt needs a new window, not
    // just another context.
    SDL_DestroyWindow(window->_window);
    window->_window = nullptr;
  }
  if (!window->_context) {
    error =
        std::string(options.gles ? "no OpenGL ES 3.0 context: " : "no OpenGL 3.3 core or ES 3.0 context: ") +
        SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_GL_MakeCurrent(window->_window, window->_context);
  window->_fullscreen = options.fullscreen;
  if (options.vsync) {
    // A driver may refuse the interval, so _vsync records what was granted, not what was asked
    // for.
    window->_vsync = SDL_GL_SetSwapInterval(1) == 0;
    if (!window->_vsync) SDL_GL_SetSwapInterval(0);
  } else {
    SDL_GL_SetSwapInterval(0);
  }
  window->_lastFrameCounter = SDL_GetPerformanceCounter();
  return window;
}

Window::~Window() {
  // The context goes before the window it was made for. GL objects must be freed before this,
  // while it is still current.
  if (_context) SDL_GL_DeleteContext(_context);
  if (_window) SDL_DestroyWindow(_window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      _quitRequested = true;
      break;
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
      _paused = true;
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      Resume();
      break;
    case SDL_WINDOWEVENT:
      // Events of other windows in the process must not pause or close this one.
      if (event.window.windowID != SDL_GetWindowID(_window)) break;
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          _quitRequested = true;
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
          _paused = true;
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
          Resume();
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
          _resized = true;
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
}

void Window::Resume() {
  // Only a real pause counts: gaining focus or being shown while running reports no resume.
  if (_paused) _resumed = true;
  _paused = false;
}

bool Window::TakeResumed() {
  const bool resumed = _resumed;
  _resumed = false;
  return resumed;
}

bool Window::TakeResized() {
  const bool resized = _resized;
  _resized = false;
  return resized;
}

glm::ivec2 Window::DrawableSize() const {
  int w = 0, h = 0;
  // Pixels, which can exceed LogicalSize on a high-DPI display; viewports and render targets need
  // this one.
  SDL_GL_GetDrawableSize(_window, &w, &h);
  return {w, h};
}

glm::ivec2 Window::LogicalSize() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(_window, &w, &h);
  return {w, h};
}

bool Window::SetFullscreen(bool fullscreen) {
  if (SDL_SetWindowFullscreen(_window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    Log::Warning(std::string("window: fullscreen switch refused: ") + SDL_GetError());
    return false;
  }
  _fullscreen = fullscreen;
  // Set by hand so the caller re-reads the size even if no resize event arrives.
  _resized = true;
  return true;
}

void Window::SwapBuffers() { SDL_GL_SwapWindow(_window); }
// Blocks until the GPU has completed all the commands issued so far.
void Window::FinishFrame() { glFinish(); }

// With a counter of 1,000,000 ticks a second and a limit of 50, the period is 20,000. Called
// 12,000 ticks after the last mark, it has 8 ms left, sleeps 7 and spins the rest. The mark then
// moves to the due time, not to now, so small overshoots don't add up; only a frame over one
// period late restarts it from now. Zero or a negative limit never waits but still moves the mark,
// so a limit set later starts fresh.
void Window::LimitFrameRate(int framesPerSecond) {
  const std::uint64_t frequency = SDL_GetPerformanceFrequency();
  if (framesPerSecond > 0) {
    const std::uint64_t period = frequency / static_cast<std::uint64_t>(framesPerSecond);
    const std::uint64_t due = _lastFrameCounter + period;
    std::uint64_t now = SDL_GetPerformanceCounter();
    // Sleep most of the wait (SDL_Delay is coarse), then spin the last millisecond.
    while (now < due) {
      const std::uint64_t leftMs = (due - now) * 1000 / frequency;
      if (leftMs > 1) SDL_Delay(static_cast<Uint32>(leftMs - 1));
      now = SDL_GetPerformanceCounter();
    }
    // A late frame does not make the next ones hurry to catch up.
    _lastFrameCounter = now - due > period ? now : due;
  } else {
    _lastFrameCounter = SDL_GetPerformanceCounter();
  }
}

}  // namespace Engine
