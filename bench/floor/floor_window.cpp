// Floor 1: a window that presents cleared frames (colour and depth) straight to itself, one
// by default. What any SDL2 + GL program pays to start and show something.
#include "bench/floor/BareWindow.h"

int main(int argc, char** argv) {
  Floor::Settings settings;
  if (!Floor::ParseSettings(argc, argv, settings)) {
    std::fprintf(stderr, "usage: %s [--window WxH] [--frames N]\n", argv[0]);
    return 2;
  }
  Floor::BareWindow window;
  if (!window.Open(settings)) return 1;
  return Floor::PresentFrames(window, settings, [] {
    glClearColor(0.84f, 0.90f, 0.97f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  });
}
