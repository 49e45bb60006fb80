// Floor 2: the same window presenting cleared frames through an off-screen RGBA8 + depth 24
// target and a blit, as a renderer with a post pass (or a picture placed in a wider window)
// does: the least a frame of that shape can cost on this machine.
#include "bench/floor/BareWindow.h"

int main(int argc, char** argv) {
  Floor::Settings settings;
  settings.frames = 600;
  if (!Floor::ParseSettings(argc, argv, settings)) {
    std::fprintf(stderr, "usage: %s [--window WxH] [--frames N]\n", argv[0]);
    return 2;
  }
  Floor::BareWindow window;
  if (!window.Open(settings)) return 1;
  const int w = window.Width(), h = window.Height();
  GLuint fbo = 0, color = 0, depth = 0;
  glGenFramebuffers(1, &fbo);
  glGenRenderbuffers(1, &color);
  glGenRenderbuffers(1, &depth);
  glBindRenderbuffer(GL_RENDERBUFFER, color);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    std::fprintf(stderr, "floor: the off-screen target is incomplete\n");
    return 1;
  }
  const int status = Floor::PresentFrames(window, settings, [&] {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, w, h);
    glClearColor(0.84f, 0.90f, 0.97f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  });
  glDeleteFramebuffers(1, &fbo);
  glDeleteRenderbuffers(1, &color);
  glDeleteRenderbuffers(1, &depth);
  return status;
}
