/*
 * Turns sorted draw lists into GL calls, one pass per method, from clearing the scene to copying
 * the picture into the window. BeginFrame stores the view the later passes read and sets the depth
 * and culling state they start from, so a scene pass that changes that state puts it back. The
 * mesh passes upload all their items as instances first, then cut the list into runs that each
 * draw from their own offset in that one buffer. Particles and overlays stream their vertices into
 * a geometry of their own. ResolveScene switches drawing from the scene target to the picture, so
 * it belongs between the scene's passes and DrawOverlay.
 */
#include <algorithm>
#include <cstddef>

#include <glm/geometric.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Node.h"
#include "engine/render/GlCommon.h"
#include "engine/render/GlDevice.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleSystem.h"

// The passes of a drawn frame, in the order the Renderer calls them.
namespace Engine::detail {

using namespace gl;

void GlDevice::BeginFrame(const FrameView& view) {
  // The copy holds the environment only as a pointer: it must not be null, and what it points to
  // has to live until the frame's last scene pass.
  _view = view;
  ++_frame;  // mesh programs take this frame's uniforms when first used in it
  const RenderEnvironment& env = *view.environment;
  glBindFramebuffer(GL_FRAMEBUFFER, _sceneFbo ? _sceneFbo : _fbo);
  const glm::ivec2 scene = SceneSize();
  glViewport(0, 0, scene.x, scene.y);
  // glClear obeys the depth mask: with writes off, the depth of the frame before would survive the
  // clear.
  glDepthMask(GL_TRUE);
  glClearColor(env.skyBottomColor.r, env.skyBottomColor.g, env.skyBottomColor.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  // The sky's depth equals the cleared value, so GL_LESS would reject it everywhere.
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);
}

void GlDevice::DrawSky(std::span<const Occlusion::Rect> rects) {
  const RenderEnvironment& env = *_view.environment;
  // The rectangles lie on the far plane; LEQUAL passes only where the depth is still clear.
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  glUseProgram(_sky.id);
  glUniform3fv(_sky.uniforms[kTop], 1, glm::value_ptr(env.skyTopColor));
  glUniform3fv(_sky.uniforms[kBottom], 1, glm::value_ptr(env.skyBottomColor));
  glBindVertexArray(_emptyVao);
  // Two triangles a rectangle, made from gl_VertexID out of the uniform array: as many
  // draws as the array's fill takes (one, unless the occluders leave a ragged screen).
  static_assert(sizeof(Occlusion::Rect) == sizeof(glm::vec4));
  // Were kSkyRects 4, ten rectangles would go out as draws of 4, 4 and 2.
  for (std::size_t first = 0; first < rects.size(); first += kSkyRects) {
    const std::size_t count = std::min(rects.size() - first, kSkyRects);
    // Each rectangle is read as four floats starting at min.x, so min has to stay the first
    // member; the assertion above checks only the size.
    glUniform4fv(_sky.uniforms[kRects], static_cast<GLsizei>(count), &rects[first].min.x);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(count * 6));
  }
  glEnable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
}

// Instances keep the order of the items, so an item's index is also its instance index, which
// DrawRun relies on. A new upload replaces the last one, so a list's draws must be issued before
// the next list is uploaded.
void GlDevice::UploadInstances(std::span<const DrawItem> items) {
  _instances.clear();
  for (const DrawItem& item : items) _instances.push_back({item.model, item.color});
  glBindBuffer(GL_ARRAY_BUFFER, _instanceBuffer);
  FillBuffer(GL_ARRAY_BUFFER, _instanceCapacity, _instances.data(), _instances.size() * sizeof(Instance));
}

void GlDevice::DrawBatch(Geometry& g, std::size_t firstInstance, std::size_t count) {
  if (g.indexCount == 0) return;
  glBindVertexArray(g.vao);
  // No base-instance draw in GL 3.3 / ES 3.0: point the instance attributes at the batch.
  glBindBuffer(GL_ARRAY_BUFFER, _instanceBuffer);
  // An Instance is 80 bytes (a matrix of 64, a colour of 16). For firstInstance 3 the base is 240:
  // the matrix columns start at 240, 256, 272 and 288, the colour at 304.
  const std::size_t base = firstInstance * sizeof(Instance);
  for (GLuint column = 0; column < 4; ++column)
    glVertexAttribPointer(
        3 + column, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
        reinterpret_cast<void*>(base + offsetof(Instance, model) + column * sizeof(glm::vec4)));
  glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                        reinterpret_cast<void*>(base + offsetof(Instance, color)));
  glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(count));
}

// Lines have geometry of their own: never batched. Items of one mesh and key share
// everything their draw sets (BatchKey); their colours are the instances'.
std::size_t GlDevice::RunEnd(std::span<const DrawItem> items, std::size_t start, float& farthest) {
  // `start` must lie inside the span. Only neighbours are joined: meshes A A B A with equal keys
  // make three runs, and if the first two have farthest 10 and 40, the first run ends at 2 with
  // farthest 40.
  std::size_t end = start + 1;
  farthest = items[start].farthest;
  if (items[start].mesh)
    while (end < items.size() && items[end].mesh == items[start].mesh && items[end].key == items[start].key)
      farthest = std::max(farthest, items[end++].farthest);
  return end;
}

void GlDevice::DrawRun(std::span<const DrawItem> items, std::size_t start, std::size_t end,
                       RenderStats& stats) {
  const DrawItem& first = items[start];
  // A line's triangles are drawn whichever way they face; culling comes back on below for the mesh
  // runs that follow.
  if (first.line) glDisable(GL_CULL_FACE);
  Geometry& geometry = GeometryFor(first);
  DrawBatch(geometry, start, end - start);
  if (first.line) glEnable(GL_CULL_FACE);
  ++stats.drawCalls;
  // A mesh of 36 indices drawn for 5 items counts 12 * 5 = 60 triangles.
  stats.triangles += static_cast<long>(geometry.indexCount / 3 * (end - start));
}

void GlDevice::DrawOpaque(std::span<const DrawItem> items, RenderStats& stats) {
  if (items.empty()) return;
  SetBlend(BlendMode::Opaque);
  UploadInstances(items);
  for (std::size_t start = 0, end = 0; start < items.size(); start = end) {
    float farthest = 0.0f;
    end = RunEnd(items, start, farthest);
    // A run whose program is not available is left out, and the loop still moves on because `end`
    // is already set.
    if (UseMeshProgram(*items[start].material, farthest)) DrawRun(items, start, end, stats);
  }
}

void GlDevice::DrawTransparent(std::span<const DrawItem> items, RenderStats& stats) {
  if (items.empty()) return;
  UploadInstances(items);
  // Neighbours of one mesh and key (the Renderer gave them one level) are instanced in their
  // back-to-front order, which blends as drawing them one by one would.
  for (std::size_t start = 0, end = 0; start < items.size(); start = end) {
    float farthest = 0.0f;
    end = RunEnd(items, start, farthest);
    const Material& material = *items[start].material;
    if (!UseMeshProgram(material, farthest)) continue;
    // Set per run, since one list can mix both modes. Whatever is not additive blends as
    // transparent here, even a material marked opaque.
    SetBlend(material.mode == BlendMode::Additive ? BlendMode::Additive : BlendMode::Transparent);
    DrawRun(items, start, end, stats);
  }
  SetBlend(BlendMode::Opaque);
}

void GlDevice::DrawParticles(std::span<const ParticleSystem* const> systems, const Material& material,
                             RenderStats& stats) {
  std::size_t count = 0;
  for (const ParticleSystem* system : systems) count += system->ParticleCount();
  if (count == 0 || !UseParticleProgram()) return;
  // Sized once for all systems, because the loop writes through a raw pointer: ParticleCount has
  // to agree with the number of particles iterated below.
  _particleVertices.resize(count * 4 * sizeof(ParticleVertex));
  _particleIndices.clear();
  auto* out = reinterpret_cast<ParticleVertex*>(_particleVertices.data());
  // Half axes, so a particle's size is the full edge of its quad: size 2 reaches 1 unit to each
  // side of the centre.
  const glm::vec3 right = _view.cameraRight * 0.5f, up = _view.cameraUp * 0.5f;
  std::size_t i = 0;  // quads written
  for (const ParticleSystem* system : systems) {
    const bool world = system->simulationSpace == SimulationSpace::World;
    const glm::mat4 toWorld = world ? glm::mat4(1.0f) : system->GetNode().LocalToWorld();
    for (const Particle& p : system->Particles()) {
      // Only the centre goes through the node's matrix; the corners are added along the camera's
      // axes, so the node's scale does not change a particle's size.
      const glm::vec3 c = glm::vec3(toWorld * glm::vec4(p.position, 1.0f));
      const std::uint32_t color = PackColor(p.color);
      const glm::vec3 r = right * p.size, u = up * p.size;
      out[i * 4 + 0] = {c - r - u, {0, 0}, color};
      out[i * 4 + 1] = {c + r - u, {1, 0}, color};
      out[i * 4 + 2] = {c + r + u, {1, 1}, color};
      out[i * 4 + 3] = {c - r + u, {0, 1}, color};
      // For the third quad (i = 2) b is 8, giving the triangles 8, 9, 10 and 8, 10, 11.
      const auto b = static_cast<std::uint32_t>(i * 4);
      _particleIndices.insert(_particleIndices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
      ++i;
    }
  }
  // Uniforms go to the program in use, so UseParticleProgram must have left _particle bound.
  glUniformMatrix4fv(_particle.uniforms[kParticleViewProj], 1, GL_FALSE, glm::value_ptr(_view.viewProj));
  glUniform4fv(_particle.uniforms[kTint], 1, glm::value_ptr(material.color));
  SetBlend(material.mode == BlendMode::Additive ? BlendMode::Additive : BlendMode::Transparent);
  glDisable(GL_CULL_FACE);
  Upload(_particleGeometry, _particleVertices.data(), _particleVertices.size(), _particleIndices.data(),
         _particleIndices.size() * sizeof(std::uint32_t));
  // No vertex array is bound here: the draw depends on Upload leaving this geometry's bound.
  glDrawElements(GL_TRIANGLES, _particleGeometry.indexCount, GL_UNSIGNED_INT, nullptr);
  glEnable(GL_CULL_FACE);
  SetBlend(BlendMode::Opaque);
  ++stats.drawCalls;
}

void GlDevice::ResolveScene() {
  if (!_sceneFbo) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, _sceneFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, _fbo);
  // Colour only: GL allows linear filtering in a blit only without depth or stencil, and the
  // overlays draw with the depth test off.
  glBlitFramebuffer(0, 0, _sceneSize.x, _sceneSize.y, 0, 0, _size.x, _size.y, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
  glViewport(0, 0, _size.x, _size.y);
}

void GlDevice::DrawOverlay(const DrawList2D& list, std::span<const OverlayTexture> textures,
                           RenderStats& stats) {
  if (list.commands.empty() || list.vertices.empty()) return;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  SetBlend(BlendMode::Transparent);
  glUseProgram(_overlay.id);
  glUniform2f(_overlay.uniforms[kScreen], static_cast<float>(_size.x), static_cast<float>(_size.y));
  glUniform1i(_overlay.uniforms[kTexture], 0);
  // `bound` mirrors the kCoverage uniform, so the two must change together; the uniform is then
  // set only when the format changes.
  TextureFormat bound = TextureFormat::Rgba8;
  glUniform1i(_overlay.uniforms[kCoverage], 0);
  glActiveTexture(GL_TEXTURE0);
  Upload(_overlayGeometry, list.vertices.data(), list.vertices.size() * sizeof(Vertex2D), list.indices.data(),
         list.indices.size() * sizeof(std::uint32_t));
  // The check below subtracts instead of adding, so large values cannot wrap round. With 12
  // indices, a command of 6 from index 9 is skipped, as only 3 are left.
  const auto indexCount = static_cast<std::uint32_t>(list.indices.size());
  for (const DrawCommand2D& command : list.commands) {
    // A command past the end of its list would read out of bounds on the GPU: skip it.
    if (command.indexCount == 0 || command.firstIndex > indexCount ||
        command.indexCount > indexCount - command.firstIndex)
      continue;
    // An index out of range or a texture without a name falls back to white. PlanWarmUp makes the
    // same choice, so change both together.
    const OverlayTexture texture = command.texture < textures.size() && textures[command.texture].glName
                                       ? textures[command.texture]
                                       : OverlayTexture{_white, TextureFormat::Rgba8};
    if (texture.format != bound) {
      bound = texture.format;
      glUniform1i(_overlay.uniforms[kCoverage], bound == TextureFormat::Coverage8);
    }
    glBindTexture(GL_TEXTURE_2D, texture.glName);
    // The last argument is an offset in bytes: firstIndex 6 starts at byte 24.
    glDrawElements(
        GL_TRIANGLES, static_cast<GLsizei>(command.indexCount), GL_UNSIGNED_INT,
        reinterpret_cast<void*>(static_cast<std::size_t>(command.firstIndex) * sizeof(std::uint32_t)));
    ++stats.drawCalls;
  }
  SetBlend(BlendMode::Opaque);
  // Culling stays off until the next BeginFrame turns it on.
  glEnable(GL_DEPTH_TEST);
}

void GlDevice::EndFrame() {
  if (_fbo) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    if (_origin != glm::ivec2(0)) {
      // The bars beside (or above) the picture.
      glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT);
    }
    // An origin of (240, 0) and a size of 1440 x 1080 end at (1680, 1080). Both rectangles are the
    // same size, so pixels are copied one to one.
    const glm::ivec2 end = _origin + _size;
    glBlitFramebuffer(0, 0, _size.x, _size.y, _origin.x, _origin.y, end.x, end.y, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // An index buffer bound later would otherwise be recorded in the vertex array drawn last.
  glBindVertexArray(0);
}

}  // namespace Engine::detail
