#include "engine/render/GlDevice.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include <glm/geometric.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Log.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Shaders.h"

namespace Engine::detail {

namespace {

// Uniform slots per program, in the order of the name lists below.
enum MeshUniform {
  kViewProj,
  kLightDirection,
  kLightColor,
  kAmbient,
  kEmissive,
  kLit,
  kAdditive,
  kFogMode,
  kFog,
  kFogColor,
  kCameraPosition
};
const char* const kMeshUniforms[] = {
    "uViewProj", "uLightDirection", "uLightColor", "uAmbient",  "uEmissive",      "uLit",
    "uAdditive", "uFogMode",        "uFog",        "uFogColor", "uCameraPosition"};
enum SkyUniform { kTop, kBottom };
const char* const kSkyUniforms[] = {"uTop", "uBottom"};
enum ParticleUniform { kParticleViewProj, kTint };
const char* const kParticleUniforms[] = {"uViewProj", "uTint"};
enum OverlayUniform { kScreen, kTexture };
const char* const kOverlayUniforms[] = {"uScreen", "uTexture"};

struct ParticleVertex {
  glm::vec3 position;
  glm::vec2 uv;
  std::uint32_t color;  // RGBA8, R in the lowest byte
};

std::uint32_t PackColor(const glm::vec4& c) {
  const glm::vec4 v = glm::clamp(c, 0.0f, 1.0f) * 255.0f + 0.5f;
  return static_cast<std::uint32_t>(v.r) | (static_cast<std::uint32_t>(v.g) << 8) |
         (static_cast<std::uint32_t>(v.b) << 16) | (static_cast<std::uint32_t>(v.a) << 24);
}

GLuint CompileShader(GLenum type, const std::string& source, std::string& error) {
  const GLuint shader = glCreateShader(type);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    error = std::string("shader compile failed: ") + log;
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

template <std::size_t N>
bool BuildProgram(GLuint& id, int (&uniforms)[16], ShaderKind vertex, ShaderKind fragment, bool es,
                  const char* const (&names)[N], std::string& error) {
  static_assert(N <= 16);
  const GLuint vs = CompileShader(GL_VERTEX_SHADER, ShaderSource(vertex, es), error);
  if (!vs) return false;
  const GLuint fs = CompileShader(GL_FRAGMENT_SHADER, ShaderSource(fragment, es), error);
  if (!fs) {
    glDeleteShader(vs);
    return false;
  }
  id = glCreateProgram();
  glAttachShader(id, vs);
  glAttachShader(id, fs);
  glLinkProgram(id);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(id, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(id, sizeof log, nullptr, log);
    error = std::string("shader link failed: ") + log;
    return false;
  }
  for (std::size_t i = 0; i < N; ++i) uniforms[i] = glGetUniformLocation(id, names[i]);
  return true;
}

void SetBlend(BlendMode mode) {
  switch (mode) {
    case BlendMode::Opaque:
      glDisable(GL_BLEND);
      glDepthMask(GL_TRUE);
      break;
    case BlendMode::Transparent:
      glEnable(GL_BLEND);
      // Destination alpha stays opaque so screenshots are not see-through.
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_FALSE);
      break;
    case BlendMode::Additive:
      glEnable(GL_BLEND);
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
      glDepthMask(GL_FALSE);
      break;
  }
}

// Grows a buffer object to hold `bytes` (orphaning the old storage) and fills it.
void FillBuffer(GLenum target, std::size_t& capacity, const void* data, std::size_t bytes) {
  if (bytes > capacity) {
    capacity = std::max(bytes, capacity * 2);
    glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_DYNAMIC_DRAW);
  }
  if (bytes) glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}

}  // namespace

std::unique_ptr<GlDevice> GlDevice::Create(glm::ivec2 size, std::string& error) {
  std::unique_ptr<GlDevice> device(new GlDevice());
  if (!device->Init(size, error)) return nullptr;
  return device;
}

bool GlDevice::Init(glm::ivec2 size, std::string& error) {
  _es = !epoxy_is_desktop_gl();
  const int version = epoxy_gl_version();
  if (version < (_es ? 30 : 33)) {
    error = "OpenGL " + std::string(_es ? "ES 3.0" : "3.3") + " or newer is needed, the context has " +
            std::to_string(version / 10) + "." + std::to_string(version % 10);
    return false;
  }
  if (!BuildProgram(_mesh.id, _mesh.uniforms, ShaderKind::MeshVertex, ShaderKind::MeshFragment, _es,
                    kMeshUniforms, error) ||
      !BuildProgram(_sky.id, _sky.uniforms, ShaderKind::SkyVertex, ShaderKind::SkyFragment, _es, kSkyUniforms,
                    error) ||
      !BuildProgram(_particle.id, _particle.uniforms, ShaderKind::ParticleVertex,
                    ShaderKind::ParticleFragment, _es, kParticleUniforms, error) ||
      !BuildProgram(_overlay.id, _overlay.uniforms, ShaderKind::OverlayVertex, ShaderKind::OverlayFragment,
                    _es, kOverlayUniforms, error))
    return false;
  glGenVertexArrays(1, &_emptyVao);
  glGenBuffers(1, &_instanceBuffer);

  // Particle and overlay geometry: one dynamic buffer pair each, refilled per draw.
  for (Geometry* g : {&_particleGeometry, &_overlayGeometry}) {
    glGenVertexArrays(1, &g->vao);
    glGenBuffers(1, &g->vbo);
    glGenBuffers(1, &g->ebo);
    glBindVertexArray(g->vao);
    glBindBuffer(GL_ARRAY_BUFFER, g->vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g->ebo);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    if (g == &_particleGeometry) {
      glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex),
                            reinterpret_cast<void*>(offsetof(ParticleVertex, position)));
      glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex),
                            reinterpret_cast<void*>(offsetof(ParticleVertex, uv)));
      glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ParticleVertex),
                            reinterpret_cast<void*>(offsetof(ParticleVertex, color)));
    } else {
      glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D),
                            reinterpret_cast<void*>(offsetof(Vertex2D, position)));
      glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D),
                            reinterpret_cast<void*>(offsetof(Vertex2D, uv)));
      glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex2D),
                            reinterpret_cast<void*>(offsetof(Vertex2D, color)));
    }
  }
  glBindVertexArray(0);

  const std::uint8_t white[4] = {255, 255, 255, 255};
  _white = CreateTexture(1, 1, white);
  if (!MakeTarget(size)) {
    error = "could not create the off-screen render target";
    return false;
  }
  return true;
}

GlDevice::~GlDevice() {
  if (_abandoned) return;
  FreeTarget();
  for (auto& [id, g] : _geometry) {
    glDeleteVertexArrays(1, &g.vao);
    glDeleteBuffers(1, &g.vbo);
    glDeleteBuffers(1, &g.ebo);
  }
  for (Geometry* g : {&_particleGeometry, &_overlayGeometry}) {
    glDeleteVertexArrays(1, &g->vao);
    glDeleteBuffers(1, &g->vbo);
    glDeleteBuffers(1, &g->ebo);
  }
  glDeleteVertexArrays(1, &_emptyVao);
  glDeleteBuffers(1, &_instanceBuffer);
  glDeleteTextures(1, &_white);
  for (Program* p : {&_mesh, &_sky, &_particle, &_overlay})
    if (p->id) glDeleteProgram(p->id);
}

bool GlDevice::MakeTarget(glm::ivec2 size) {
  FreeTarget();
  _size = glm::max(size, glm::ivec2(1));
  glGenFramebuffers(1, &_fbo);
  glGenRenderbuffers(1, &_colorBuffer);
  glGenRenderbuffers(1, &_depthBuffer);
  glBindRenderbuffer(GL_RENDERBUFFER, _colorBuffer);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, _size.x, _size.y);
  glBindRenderbuffer(GL_RENDERBUFFER, _depthBuffer);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, _size.x, _size.y);
  glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _colorBuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depthBuffer);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return complete;
}

void GlDevice::FreeTarget() {
  if (_fbo) glDeleteFramebuffers(1, &_fbo);
  if (_colorBuffer) glDeleteRenderbuffers(1, &_colorBuffer);
  if (_depthBuffer) glDeleteRenderbuffers(1, &_depthBuffer);
  _fbo = _colorBuffer = _depthBuffer = 0;
}

void GlDevice::Resize(glm::ivec2 size) {
  if (glm::max(size, glm::ivec2(1)) == _size) return;
  if (!MakeTarget(size)) Log::Error("render: could not resize the render target");
}

void GlDevice::BeginFrame(const FrameView& view) {
  _view = view;
  const RenderEnvironment& env = *view.environment;
  glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
  glViewport(0, 0, _size.x, _size.y);
  glDepthMask(GL_TRUE);
  glClearColor(env.skyBottomColor.r, env.skyBottomColor.g, env.skyBottomColor.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glUseProgram(_sky.id);
  glUniform3fv(_sky.uniforms[kTop], 1, glm::value_ptr(env.skyTopColor));
  glUniform3fv(_sky.uniforms[kBottom], 1, glm::value_ptr(env.skyBottomColor));
  glBindVertexArray(_emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);
  glUseProgram(_mesh.id);
  const int* u = _mesh.uniforms;
  glUniformMatrix4fv(u[kViewProj], 1, GL_FALSE, glm::value_ptr(view.viewProj));
  const glm::vec3 light =
      glm::length(env.lightDirection) > 0.0f ? glm::normalize(env.lightDirection) : glm::vec3(0, -1, 0);
  glUniform3fv(u[kLightDirection], 1, glm::value_ptr(light));
  glUniform3fv(u[kLightColor], 1, glm::value_ptr(env.lightColor));
  glUniform3fv(u[kAmbient], 1, glm::value_ptr(env.ambientColor));
  glUniform1i(u[kFogMode], static_cast<int>(env.fogMode));
  glUniform3f(u[kFog], env.fogStart, env.fogEnd, env.fogDensity);
  glUniform3fv(u[kFogColor], 1, glm::value_ptr(env.fogColor));
  glUniform3fv(u[kCameraPosition], 1, glm::value_ptr(view.cameraPosition));
}

void GlDevice::Upload(Geometry& g, const void* vertices, std::size_t vertexBytes, const void* indices,
                      std::size_t indexBytes) {
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  FillBuffer(GL_ARRAY_BUFFER, g.vertexCapacity, vertices, vertexBytes);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
  FillBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indexCapacity, indices, indexBytes);
  g.indexCount = static_cast<std::int32_t>(indexBytes / sizeof(std::uint32_t));
}

GlDevice::Geometry& GlDevice::GeometryFor(const DrawItem& item) {
  const std::uint64_t id = item.mesh ? item.mesh->Id() : item.line->GeometryId();
  const std::uint32_t version = item.mesh ? item.mesh->Version() : item.line->GeometryVersion();
  auto [it, created] = _geometry.try_emplace(id);
  Geometry& g = it->second;
  if (created) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ebo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
    glBindBuffer(GL_ARRAY_BUFFER, _instanceBuffer);
    for (GLuint a = 3; a <= 7; ++a) {
      glEnableVertexAttribArray(a);
      glVertexAttribDivisor(a, 1);
    }
  }
  if (created || g.version != version) {
    const auto& vertices = item.mesh ? item.mesh->Vertices() : item.line->Vertices();
    const auto& indices = item.mesh ? item.mesh->Indices() : item.line->Indices();
    Upload(g, vertices.data(), vertices.size() * sizeof(MeshVertex), indices.data(),
           indices.size() * sizeof(std::uint32_t));
    g.version = version;
  }
  return g;
}

void GlDevice::SetMaterial(const Material& material) {
  const int* u = _mesh.uniforms;
  glUniform3fv(u[kEmissive], 1, glm::value_ptr(material.emissive));
  glUniform1i(u[kLit], material.lit ? 1 : 0);
  glUniform1i(u[kAdditive], material.mode == BlendMode::Additive ? 1 : 0);
}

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
  const std::size_t base = firstInstance * sizeof(Instance);
  for (GLuint column = 0; column < 4; ++column)
    glVertexAttribPointer(
        3 + column, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
        reinterpret_cast<void*>(base + offsetof(Instance, model) + column * sizeof(glm::vec4)));
  glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                        reinterpret_cast<void*>(base + offsetof(Instance, color)));
  glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(count));
}

void GlDevice::DrawOpaque(std::span<const DrawItem> items, RenderStats& stats) {
  if (items.empty()) return;
  glUseProgram(_mesh.id);
  SetBlend(BlendMode::Opaque);
  UploadInstances(items);
  std::size_t start = 0;
  while (start < items.size()) {
    std::size_t end = start + 1;
    // Lines have geometry of their own: never batched.
    if (items[start].mesh)
      while (end < items.size() && items[end].mesh == items[start].mesh &&
             items[end].material == items[start].material)
        ++end;
    const DrawItem& first = items[start];
    SetMaterial(*first.material);
    if (first.line) glDisable(GL_CULL_FACE);
    DrawBatch(GeometryFor(first), start, end - start);
    if (first.line) glEnable(GL_CULL_FACE);
    ++stats.drawCalls;
    start = end;
  }
}

void GlDevice::DrawTransparent(std::span<const DrawItem> items, RenderStats& stats) {
  if (items.empty()) return;
  glUseProgram(_mesh.id);
  UploadInstances(items);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const DrawItem& item = items[i];
    SetMaterial(*item.material);
    SetBlend(item.material->mode == BlendMode::Additive ? BlendMode::Additive : BlendMode::Transparent);
    if (item.line) glDisable(GL_CULL_FACE);
    DrawBatch(GeometryFor(item), i, 1);
    if (item.line) glEnable(GL_CULL_FACE);
    ++stats.drawCalls;
  }
  SetBlend(BlendMode::Opaque);
}

void GlDevice::DrawParticles(const ParticleSystem& system, const Material& material, RenderStats& stats) {
  const auto particles = system.Particles();
  if (particles.empty()) return;
  const bool world = system.simulationSpace == SimulationSpace::World;
  const glm::mat4 toWorld = world ? glm::mat4(1.0f) : system.GetNode().LocalToWorld();
  _particleVertices.resize(particles.size() * 4 * sizeof(ParticleVertex));
  _particleIndices.clear();
  auto* out = reinterpret_cast<ParticleVertex*>(_particleVertices.data());
  const glm::vec3 right = _view.cameraRight * 0.5f, up = _view.cameraUp * 0.5f;
  for (std::size_t i = 0; i < particles.size(); ++i) {
    const Particle& p = particles[i];
    const glm::vec3 c = glm::vec3(toWorld * glm::vec4(p.position, 1.0f));
    const std::uint32_t color = PackColor(p.color);
    const glm::vec3 r = right * p.size, u = up * p.size;
    out[i * 4 + 0] = {c - r - u, {0, 0}, color};
    out[i * 4 + 1] = {c + r - u, {1, 0}, color};
    out[i * 4 + 2] = {c + r + u, {1, 1}, color};
    out[i * 4 + 3] = {c - r + u, {0, 1}, color};
    const auto b = static_cast<std::uint32_t>(i * 4);
    _particleIndices.insert(_particleIndices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
  }
  glUseProgram(_particle.id);
  glUniformMatrix4fv(_particle.uniforms[kParticleViewProj], 1, GL_FALSE, glm::value_ptr(_view.viewProj));
  glUniform4fv(_particle.uniforms[kTint], 1, glm::value_ptr(material.color));
  SetBlend(material.mode == BlendMode::Additive ? BlendMode::Additive : BlendMode::Transparent);
  glDisable(GL_CULL_FACE);
  Upload(_particleGeometry, _particleVertices.data(), _particleVertices.size(), _particleIndices.data(),
         _particleIndices.size() * sizeof(std::uint32_t));
  glDrawElements(GL_TRIANGLES, _particleGeometry.indexCount, GL_UNSIGNED_INT, nullptr);
  glEnable(GL_CULL_FACE);
  SetBlend(BlendMode::Opaque);
  ++stats.drawCalls;
}

void GlDevice::DrawOverlay(const DrawList2D& list, std::span<const std::uint32_t> textureNames,
                           RenderStats& stats) {
  if (list.commands.empty() || list.vertices.empty()) return;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  SetBlend(BlendMode::Transparent);
  glUseProgram(_overlay.id);
  glUniform2f(_overlay.uniforms[kScreen], static_cast<float>(_size.x), static_cast<float>(_size.y));
  glUniform1i(_overlay.uniforms[kTexture], 0);
  glActiveTexture(GL_TEXTURE0);
  Upload(_overlayGeometry, list.vertices.data(), list.vertices.size() * sizeof(Vertex2D), list.indices.data(),
         list.indices.size() * sizeof(std::uint32_t));
  const auto indexCount = static_cast<std::uint32_t>(list.indices.size());
  for (const DrawCommand2D& command : list.commands) {
    // A command past the end of its list would read out of bounds on the GPU: skip it.
    if (command.indexCount == 0 || command.firstIndex > indexCount ||
        command.indexCount > indexCount - command.firstIndex)
      continue;
    const std::uint32_t name = command.texture < textureNames.size() && textureNames[command.texture]
                                   ? textureNames[command.texture]
                                   : _white;
    glBindTexture(GL_TEXTURE_2D, name);
    glDrawElements(
        GL_TRIANGLES, static_cast<GLsizei>(command.indexCount), GL_UNSIGNED_INT,
        reinterpret_cast<void*>(static_cast<std::size_t>(command.firstIndex) * sizeof(std::uint32_t)));
    ++stats.drawCalls;
  }
  SetBlend(BlendMode::Opaque);
  glEnable(GL_DEPTH_TEST);
}

void GlDevice::EndFrame() {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, _fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, _size.x, _size.y, 0, 0, _size.x, _size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glBindVertexArray(0);
}

bool GlDevice::ReadPixels(std::vector<std::uint8_t>& rgba, glm::ivec2& size) const {
  size = _size;
  rgba.resize(static_cast<std::size_t>(_size.x) * _size.y * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, _fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, _size.x, _size.y, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  return glGetError() == GL_NO_ERROR;
}

std::uint32_t GlDevice::CreateTexture(int width, int height, const std::uint8_t* rgba) {
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return name;
}

void GlDevice::UpdateTexture(std::uint32_t name, int x, int y, int width, int height,
                             const std::uint8_t* rgba) {
  glBindTexture(GL_TEXTURE_2D, name);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

void GlDevice::DeleteTexture(std::uint32_t name) {
  if (!_abandoned) glDeleteTextures(1, &name);
}

}  // namespace Engine::detail
