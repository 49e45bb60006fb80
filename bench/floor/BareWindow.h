#pragma once
// The floor Rappel's start-up and frames are compared against: nothing but SDL2 and a GL
// context asked for the way Rappel's window asks (GL 3.3 core, double buffered, RGB8 with a
// 24-bit depth buffer, high-DPI aware, resizable), a portrait window, and cleared frames.
// No engine code.
//
// The floor programs print what the comparison script reads:
//   "first frame presented at <ms> ms on the monotonic clock"  (after the first swap and
//                                                               glFinish, as Rappel does)
//   "frame mean <ms> ms median <ms> ms p95 <ms> ms over <n> frames"  (steady frames)
#include <epoxy/gl.h>

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace Floor {

struct Settings {
  int width = 540;  // points
  int height = 960;
  int frames = 1;  // presented frames; steady ones are timed after kWarmFrames
};

constexpr int kWarmFrames = 30;

inline double MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// --window WxH, --frames N.
inline bool ParseSettings(int argc, char** argv, Settings& settings) {
  for (int i = 1; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    if (!std::strcmp(argv[i], "--window") && hasValue) {
      if (std::sscanf(argv[++i], "%dx%d", &settings.width, &settings.height) != 2) return false;
    } else if (!std::strcmp(argv[i], "--frames") && hasValue) {
      settings.frames = std::atoi(argv[++i]);
    } else {
      return false;
    }
  }
  return settings.width > 0 && settings.height > 0 && settings.frames > 0;
}

class BareWindow {
 public:
  bool Open(const Settings& settings) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return Fail("SDL_Init");
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    _window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, settings.width,
                               settings.height,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
    if (!_window) return Fail("SDL_CreateWindow");
    _context = SDL_GL_CreateContext(_window);
    if (!_context) return Fail("SDL_GL_CreateContext");
    SDL_GL_SetSwapInterval(0);  // frames are timed, not paced
    SDL_GL_GetDrawableSize(_window, &_drawable[0], &_drawable[1]);
    return true;
  }

  ~BareWindow() {
    if (_context) SDL_GL_DeleteContext(_context);
    if (_window) SDL_DestroyWindow(_window);
    SDL_Quit();
  }

  int Width() const { return _drawable[0]; }
  int Height() const { return _drawable[1]; }

  // Drains the event queue, as any SDL program must each frame.
  void Poll() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
  }
  void Present() { SDL_GL_SwapWindow(_window); }

 private:
  bool Fail(const char* what) {
    std::fprintf(stderr, "floor: %s failed: %s\n", what, SDL_GetError());
    return false;
  }

  SDL_Window* _window = nullptr;
  SDL_GLContext _context = nullptr;
  int _drawable[2] = {0, 0};
};

// Runs `frame` settings.frames times, presenting and finishing each, and prints the two
// lines above. `frame` draws one frame into the default framebuffer.
template <typename Frame>
int PresentFrames(BareWindow& window, const Settings& settings, Frame&& frame) {
  std::vector<double> steadyMs;
  steadyMs.reserve(settings.frames);
  for (int i = 0; i < settings.frames; ++i) {
    const double start = MonotonicMs();
    window.Poll();
    frame();
    window.Present();
    glFinish();
    if (i == 0) std::printf("first frame presented at %.3f ms on the monotonic clock\n", MonotonicMs());
    if (i >= kWarmFrames) steadyMs.push_back(MonotonicMs() - start);
  }
  if (!steadyMs.empty()) {
    double total = 0.0;
    for (double ms : steadyMs) total += ms;
    const double mean = total / double(steadyMs.size());
    std::sort(steadyMs.begin(), steadyMs.end());
    const double median = steadyMs[steadyMs.size() / 2];
    const double p95 = steadyMs[std::min(steadyMs.size() - 1, steadyMs.size() * 95 / 100)];
    std::printf("frame mean %.4f ms median %.4f ms p95 %.4f ms over %zu frames\n", mean, median, p95,
                steadyMs.size());
  }
  std::fflush(stdout);
  return 0;
}

}  // namespace Floor
