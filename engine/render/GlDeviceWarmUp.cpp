// Warming up before a frame: its programs built and its kinds of draw made once, side by side
// on helper contexts (GlDevice::WarmUp).
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <latch>
#include <thread>

#include "engine/render/GlCommon.h"
#include "engine/render/GlDevice.h"
#include "engine/render/Material.h"

namespace Engine::detail {

using namespace gl;

namespace {

#ifndef __EMSCRIPTEN__
// GL objects of one helper's own context (vertex arrays and framebuffers are not shared), all
// zeros: each draw is one triangle of no area at the origin, one instance.
class WarmUpScratch {
 public:
  explicit WarmUpScratch(bool offScreen) {
    glGenBuffers(1, &_zeros);
    glGenBuffers(1, &_indices);
    // Larger than three vertices or one instance of any layout.
    const std::vector<std::uint8_t> zeros(256, 0);
    glBindBuffer(GL_ARRAY_BUFFER, _zeros);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(zeros.size()), zeros.data(), GL_STATIC_DRAW);
    const std::uint32_t triangle[3] = {0, 1, 2};
    glGenVertexArrays(1, &_emptyVao);
    for (GLuint* vao : {&_meshVao, &_particleVao, &_overlayVao}) glGenVertexArrays(1, vao);
    glBindVertexArray(_particleVao);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof triangle, triangle, GL_STATIC_DRAW);
    if (!offScreen) return;
    // The same formats as the device's own off-screen target; the driver's code depends on
    // them, not on the size.
    glGenFramebuffers(1, &_fbo);
    glGenRenderbuffers(2, _renderbuffers);
    glBindRenderbuffer(GL_RENDERBUFFER, _renderbuffers[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 1, 1);
    glBindRenderbuffer(GL_RENDERBUFFER, _renderbuffers[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, 1, 1);
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _renderbuffers[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _renderbuffers[1]);
  }
  ~WarmUpScratch() {
    glBindVertexArray(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    for (GLuint* vao : {&_emptyVao, &_meshVao, &_particleVao, &_overlayVao}) glDeleteVertexArrays(1, vao);
    glDeleteBuffers(1, &_zeros);
    glDeleteBuffers(1, &_indices);
    if (_fbo) {
      glDeleteFramebuffers(1, &_fbo);
      glDeleteRenderbuffers(2, _renderbuffers);
    }
  }
  WarmUpScratch(const WarmUpScratch&) = delete;
  WarmUpScratch& operator=(const WarmUpScratch&) = delete;

  GLuint Zeros() const { return _zeros; }
  GLuint Indices() const { return _indices; }
  GLuint Fbo() const { return _fbo; }
  GLuint EmptyVao() const { return _emptyVao; }
  GLuint MeshVao() const { return _meshVao; }
  GLuint ParticleVao() const { return _particleVao; }
  GLuint OverlayVao() const { return _overlayVao; }

 private:
  GLuint _zeros = 0, _indices = 0, _fbo = 0, _renderbuffers[2] = {};
  GLuint _emptyVao = 0, _meshVao = 0, _particleVao = 0, _overlayVao = 0;
};
#endif

}  // namespace

// The same choices the passes make (their runs, DrawOverlay's fallback to white).
std::vector<GlDevice::WarmUpDraw> GlDevice::PlanWarmUp(std::span<const DrawItem> opaque, bool sky,
                                                       std::span<const DrawItem> transparent,
                                                       std::span<const Material* const> particles,
                                                       std::span<const DrawList2D* const> overlays,
                                                       std::span<const OverlayTexture> textures) const {
  std::vector<WarmUpDraw> draws;
  const auto AddOnce = [](std::vector<WarmUpDraw>& kinds, const WarmUpDraw& kind) {
    if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) kinds.push_back(kind);
  };
  // Runs of one mesh and key share a draw, fogged for their farthest item (DrawOpaque,
  // DrawTransparent).
  const auto addRuns = [&](std::span<const DrawItem> items, bool blended) {
    for (std::size_t start = 0; start < items.size();) {
      std::size_t end = start + 1;
      float farthest = items[start].farthest;
      if (items[start].mesh)
        while (end < items.size() && items[end].mesh == items[start].mesh &&
               items[end].key == items[start].key)
          farthest = std::max(farthest, items[end++].farthest);
      const Material& material = *items[start].material;
      const BlendMode blend = !blended                               ? BlendMode::Opaque
                              : material.mode == BlendMode::Additive ? BlendMode::Additive
                                                                     : BlendMode::Transparent;
      AddOnce(draws, {WarmUpDraw::Pass::Mesh, ShadingFor(material, farthest), blend, {}});
      start = end;
    }
  };
  addRuns(opaque, false);
  if (sky) AddOnce(draws, {WarmUpDraw::Pass::Sky, {}, BlendMode::Opaque, {}});
  addRuns(transparent, true);
  for (const Material* material : particles)
    AddOnce(draws, {WarmUpDraw::Pass::Particles,
                    {},
                    material->mode == BlendMode::Additive ? BlendMode::Additive : BlendMode::Transparent,
                    {}});
  for (const DrawList2D* list : overlays)
    for (const DrawCommand2D& command : list->commands) {
      const OverlayTexture texture = command.texture < textures.size() && textures[command.texture].glName
                                         ? textures[command.texture]
                                         : OverlayTexture{_white, TextureFormat::Rgba8};
      AddOnce(draws, {WarmUpDraw::Pass::Overlay, {}, BlendMode::Transparent, texture});
    }
  return draws;
}

GlDevice::Program& GlDevice::ProgramOf(const WarmUpDraw& draw) {
  switch (draw.pass) {
    case WarmUpDraw::Pass::Mesh:
      return _meshPrograms[draw.shading.Index()];
    case WarmUpDraw::Pass::Sky:
      return _sky;
    case WarmUpDraw::Pass::Particles:
      return _particle;
    case WarmUpDraw::Pass::Overlay:
      break;
  }
  return _overlay;
}

bool GlDevice::BuildWarmUpProgram(const WarmUpDraw& draw, std::string& error, bool mayLink) {
  return draw.pass == WarmUpDraw::Pass::Mesh ? BuildMeshProgram(ProgramOf(draw), draw.shading, error, mayLink)
                                             : BuildParticleProgram(error, mayLink);
}

#ifdef __EMSCRIPTEN__

WarmUpStats GlDevice::WarmUp(const RenderEnvironment&, std::span<const DrawItem>, bool,
                             std::span<const DrawItem>, std::span<const Material* const>,
                             std::span<const DrawList2D* const>, std::span<const OverlayTexture>, int) {
  return {};  // WebGL contexts belong to the page's one thread
}

void GlDevice::MakeWarmUpDraw(const WarmUpDraw&, bool) {}

#else

namespace {

// A helper context for each draw, made on this thread (a context shares objects with the one
// current where it is made); the caller's context current again afterwards.
std::vector<SDL_GLContext> MakeHelperContexts(SDL_Window* window, SDL_GLContext current, std::size_t count) {
  int shared = 0;
  SDL_GL_GetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, &shared);
  SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
  std::vector<SDL_GLContext> contexts;
  for (std::size_t i = 0; i < count; ++i) {
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) break;
    contexts.push_back(context);
    SDL_GL_MakeCurrent(window, current);  // the next one shares with the device's own
  }
  SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, shared);
  SDL_GL_MakeCurrent(window, current);
  return contexts;
}

// On the window where the platform lets two threads draw to it (GLX), else on no surface at all
// (EGL's surfaceless contexts), then into an off-screen target.
bool MakeHelperCurrent(SDL_Window* window, SDL_GLContext context, bool& offScreen) {
  if (SDL_GL_MakeCurrent(window, context) == 0) return true;
  offScreen = true;
  return SDL_GL_MakeCurrent(nullptr, context) == 0;
}

}  // namespace

void GlDevice::MakeWarmUpDraw(const WarmUpDraw& draw, bool offScreen) {
  const Program& program = ProgramOf(draw);
  WarmUpScratch scratch(offScreen);
  // What BeginFrame sets, then what the draw's pass sets on top of it.
  glBindFramebuffer(GL_FRAMEBUFFER, scratch.Fbo());
  glViewport(0, 0, 1, 1);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);
  SetBlend(draw.blend);
  glUseProgram(program.id);
  switch (draw.pass) {
    case WarmUpDraw::Pass::Mesh:
      glBindVertexArray(scratch.MeshVao());
      SetUpMeshLayout(scratch.Zeros(), scratch.Zeros());
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, scratch.Indices());
      // As DrawBatch points them, at the first instance.
      for (GLuint column = 0; column < 4; ++column)
        glVertexAttribPointer(
            3 + column, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
            reinterpret_cast<void*>(offsetof(Instance, model) + column * sizeof(glm::vec4)));
      glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                            reinterpret_cast<void*>(offsetof(Instance, color)));
      glDrawElementsInstanced(GL_TRIANGLES, 3, GL_UNSIGNED_INT, nullptr, 1);
      break;
    case WarmUpDraw::Pass::Sky:
      glDisable(GL_CULL_FACE);
      glDepthMask(GL_FALSE);
      glBindVertexArray(scratch.EmptyVao());
      glDrawArrays(GL_TRIANGLES, 0, 3);
      break;
    case WarmUpDraw::Pass::Particles:
      glDisable(GL_CULL_FACE);
      glBindVertexArray(scratch.ParticleVao());
      SetUpStreamLayout(scratch.Zeros(), scratch.Indices(), true);
      glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_INT, nullptr);
      break;
    case WarmUpDraw::Pass::Overlay:
      glDisable(GL_DEPTH_TEST);
      glDisable(GL_CULL_FACE);
      glUniform2f(program.uniforms[kScreen], 1.0f, 1.0f);
      glUniform1i(program.uniforms[kTexture], 0);
      glUniform1i(program.uniforms[kCoverage], draw.texture.format == TextureFormat::Coverage8);
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, draw.texture.glName);
      glBindVertexArray(scratch.OverlayVao());
      SetUpStreamLayout(scratch.Zeros(), scratch.Indices(), false);
      glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_INT, nullptr);
      break;
  }
  glFinish();
}

WarmUpStats GlDevice::WarmUp(const RenderEnvironment& environment, std::span<const DrawItem> opaque, bool sky,
                             std::span<const DrawItem> transparent,
                             std::span<const Material* const> particles,
                             std::span<const DrawList2D* const> overlays,
                             std::span<const OverlayTexture> textures, int maxHelpers) {
  _view.environment = &environment;
  const std::vector<WarmUpDraw> draws = PlanWarmUp(opaque, sky, transparent, particles, overlays, textures);
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  SDL_GLContext current = SDL_GL_GetCurrentContext();
  if (draws.empty() || !window || !current) return {};

  // The first draw of each program that is still to be made builds it; every helper waits
  // until all are built, so the others draw with programs complete in the shared objects.
  // The sky's and the overlay's programs are made with the device; one that failed before
  // stays failed.
  std::vector<bool> builds(draws.size(), false);
  for (std::size_t i = 0; i < draws.size(); ++i) {
    const WarmUpDraw& draw = draws[i];
    const Program& program = ProgramOf(draw);
    bool first =
        !program.id && ((draw.pass == WarmUpDraw::Pass::Mesh && !_meshFailed[draw.shading.Index()]) ||
                        (draw.pass == WarmUpDraw::Pass::Particles && !_particleFailed));
    for (std::size_t j = 0; j < i && first; ++j) first = &ProgramOf(draws[j]) != &program;
    // Loading one from the cache folder takes a fraction of a millisecond.
    std::string error;
    builds[i] = first && !BuildWarmUpProgram(draw, error, false);
  }
  if (_programsLinked == 0) return {};  // all seen before: the driver's cache is warm
  const std::size_t helperCount = std::min(draws.size(), static_cast<std::size_t>(std::max(maxHelpers, 0)));
  if (helperCount < 2) return {};  // one helper would only take the frame's turn
  const std::vector<SDL_GLContext> contexts = MakeHelperContexts(window, current, helperCount);

  // Helper h takes draws h, h + helperCount, ...
  std::latch built(std::count(builds.begin(), builds.end(), true));
  // Bytes, not std::vector<bool>: helpers write neighbouring flags at once, and packed bits
  // would share a word between them.
  std::vector<std::uint8_t> started(helperCount, 0), madeHere(draws.size(), 0), drawn(draws.size(), 0);
  std::vector<std::thread> helpers;
  for (std::size_t h = 0; h < helperCount; ++h) {
    helpers.emplace_back([&, h] {
      bool offScreen = !DrawsToWindow();
      started[h] = h < contexts.size() && MakeHelperCurrent(window, contexts[h], offScreen);
      for (std::size_t i = h; i < draws.size(); i += helperCount) {
        if (!builds[i]) continue;
        if (started[h]) {
          Program& program = ProgramOf(draws[i]);
          std::string error;  // the frame builds it again and reports it
          madeHere[i] = BuildWarmUpProgram(draws[i], error, true);
          if (!madeHere[i]) {
            if (program.id) glDeleteProgram(program.id);
            program.id = 0;
          }
          glFinish();  // complete before another context uses it
        }
        built.count_down();
      }
      built.wait();
      if (!started[h]) return;
      for (std::size_t i = h; i < draws.size(); i += helperCount)
        if (ProgramOf(draws[i]).id) {
          MakeWarmUpDraw(draws[i], offScreen);
          drawn[i] = true;
        }
      SDL_GL_MakeCurrent(nullptr, nullptr);
    });
  }
  for (std::thread& helper : helpers) helper.join();
  for (SDL_GLContext context : contexts) SDL_GL_DeleteContext(context);
  SDL_GL_MakeCurrent(window, current);

  WarmUpStats stats;
  stats.helpers = static_cast<int>(helperCount);
  for (std::size_t i = 0; i < draws.size(); ++i) {
    stats.draws += drawn[i];
    stats.programsBuilt += madeHere[i];
  }
  stats.helpersFailed = static_cast<int>(std::count(started.begin(), started.end(), 0));
  return stats;
}

#endif

}  // namespace Engine::detail
