/*
 * Owns the renderer's OpenGL objects: the picture frames are drawn into, an optional smaller scene
 * target, shader programs, vertex buffers and textures. Create runs Init, which checks the GL
 * version, builds the programs needed from the start and picks the window's framebuffer or an
 * off-screen one; mesh shading variants and the particle program follow on first use. GeometryFor
 * keeps one set of buffers per mesh or line and uploads again only when the version changes.
 * Throughout, a GL name of 0 stands for "not there", so freeing resets names to 0. Every call
 * needs the device's context current, except once the device is abandoned, when the destructor and
 * DeleteTexture leave GL alone.
 */
#include "engine/render/GlDevice.h"

#include <SDL.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include <glm/geometric.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Log.h"
#include "engine/render/GlCommon.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Shaders.h"

namespace Engine::detail {

namespace {

// An off-screen picture of `size`: RGBA8 colour and 24-bit depth renderbuffers. False when
// the driver finds it incomplete; the names are made either way, for the caller to delete.
bool MakeColorDepthTarget(glm::ivec2 size, std::uint32_t& fbo, std::uint32_t& color, std::uint32_t& depth) {
  glGenFramebuffers(1, &fbo);
  glGenRenderbuffers(1, &color);
  glGenRenderbuffers(1, &depth);
  glBindRenderbuffer(GL_RENDERBUFFER, color);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  // Framebuffer 0 is bound again whether or not the target is complete, so whoever draws into the
  // new target must bind it first.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return complete;
}

// Zeroing the names makes a second call harmless and lets the rest of the device read a zero
// framebuffer name as "no off-screen target". It also clears up after a MakeColorDepthTarget that
// returned false.
void DeleteColorDepthTarget(std::uint32_t& fbo, std::uint32_t& color, std::uint32_t& depth) {
  if (fbo) glDeleteFramebuffers(1, &fbo);
  if (color) glDeleteRenderbuffers(1, &color);
  if (depth) glDeleteRenderbuffers(1, &depth);
  fbo = color = depth = 0;
}

// Returns 0 on failure, with the driver's log in `error`; on success `error` is left as it was.
// The failed shader object is deleted here, so the caller has nothing to clean up.
GLuint CompileShader(GLenum type, const std::string& source, std::string& error) {
  const GLuint shader = glCreateShader(type);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    // A longer log is cut to 1023 characters and its terminating zero.
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    error = std::string("shader compile failed: ") + log;
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

// Leaves `id` untouched when a shader does not compile, but holding the unusable program when the
// link fails. A caller that goes on after a failure must therefore delete a non-zero `id` and
// reset it, or it would later pass for a working program.
bool LinkProgram(GLuint& id, const std::string& vertexSource, const std::string& fragmentSource,
                 const ProgramCache& cache, std::string& error) {
  const GLuint vs = CompileShader(GL_VERTEX_SHADER, vertexSource, error);
  if (!vs) return false;
  const GLuint fs = CompileShader(GL_FRAGMENT_SHADER, fragmentSource, error);
  if (!fs) {
    glDeleteShader(vs);
    return false;
  }
  id = glCreateProgram();
  // Comes before glLinkProgram because parameters set on a program object only take effect at its
  // next link.
  cache.PrepareToLink(id);
  glAttachShader(id, vs);
  glAttachShader(id, fs);
  glLinkProgram(id);
  // GL only marks an attached shader for deletion: both live on until the program itself is
  // deleted, so the link result is unaffected.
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
  return true;
}

// What building a program may do, and what it did.
struct BuildCounts {
  // References, so a BuildCounts passed by value still adds to the device's own totals. A program
  // loaded from the cache raises only `made`; one linked from source raises both.
  std::atomic<int>& made;    // programs linked or loaded
  std::atomic<int>& linked;  // of them, linked from source
  bool mayLink = true;       // false: only loaded from the cache folder, or not at all
};

// Loaded from the cache folder when an earlier run linked the same sources, else compiled
// and linked here (and kept for the next run).
template <std::size_t N>
bool BuildProgram(const ProgramCache& cache, BuildCounts counts, GLuint& id, int (&uniforms)[16],
                  ShaderKind vertex, ShaderKind fragment, bool es, const char* const (&names)[N],
                  std::string& error, const std::string& defines = {}) {
  // The caller's array has 16 slots, and the name at index i fills slot i. The enums in GlCommon.h
  // index those slots, so each must list its uniforms in the same order as its name array.
  static_assert(N <= 16);
  const std::string vertexSource = ShaderSource(vertex, es, defines);
  const std::string fragmentSource = ShaderSource(fragment, es, defines);
  // The key is taken from the final sources, with the defines and the GL or GLES choice already
  // passed in, not from the shader kinds alone.
  const std::string key = cache.KeyFor(vertexSource, fragmentSource);
  id = cache.Load(key);
  if (!id) {
    // Nothing went wrong here, the program just is not cached: `error` stays unset and `id` stays
    // 0, so a later call that may link can still build it.
    if (!counts.mayLink) return false;
    if (!LinkProgram(id, vertexSource, fragmentSource, cache, error)) return false;
    cache.Store(key, id);
    ++counts.linked;
  }
  ++counts.made;
  // A uniform that a variant does not use gets location -1, which glUniform calls silently ignore.
  // That is why all variants can share one name list and one upload path.
  for (std::size_t i = 0; i < N; ++i) uniforms[i] = glGetUniformLocation(id, names[i]);
  return true;
}

}  // namespace
using namespace gl;

// On failure the half-built device is destroyed on return, and its destructor frees whatever Init
// had made so far.
std::unique_ptr<GlDevice> GlDevice::Create(glm::ivec2 size, glm::ivec2 origin,
                                           const std::filesystem::path& programCache, std::string& error) {
  std::unique_ptr<GlDevice> device(new GlDevice());
  if (!device->Init(size, origin, programCache, error)) return nullptr;
  return device;
}

// The steps run from cheapest to refuse to most costly: version, programs, buffers, then the
// target. Any false return comes with a message in `error`.
bool GlDevice::Init(glm::ivec2 size, glm::ivec2 origin, const std::filesystem::path& programCache,
                    std::string& error) {
  _es = !IsDesktopGl();
  const int version = GlVersion();
  // Versions are major * 10 + minor. A desktop context reporting 32 is below 33 and is refused as
  // "3.2", while an ES context reporting 30 passes.
  if (version < (_es ? 30 : 33)) {
    error = "OpenGL " + std::string(_es ? "ES 3.0" : "3.3") + " or newer is needed, the context has " +
            std::to_string(version / 10) + "." + std::to_string(version % 10);
    return false;
  }
  _programCache = ProgramCache(programCache);
  // The other mesh programs are made when a surface first needs them; the one without fog
  // proves the mesh shaders build on this context.
  if (!BuildMeshProgram(_meshPrograms[MeshShading{}.Index()], MeshShading{}, error) ||
      !BuildProgram(_programCache, {_programsMade, _programsLinked}, _sky.id, _sky.uniforms,
                    ShaderKind::SkyVertex, ShaderKind::SkyFragment, _es, kSkyUniforms, error) ||
      !BuildProgram(_programCache, {_programsMade, _programsLinked}, _overlay.id, _overlay.uniforms,
                    ShaderKind::OverlayVertex, ShaderKind::OverlayFragment, _es, kOverlayUniforms, error))
    return false;
  glGenVertexArrays(1, &_emptyVao);
  glGenBuffers(1, &_instanceBuffer);

  // Particle and overlay geometry: one dynamic buffer pair each, refilled per draw.
  for (Geometry* g : {&_particleGeometry, &_overlayGeometry}) {
    glGenVertexArrays(1, &g->vao);
    glGenBuffers(1, &g->vbo);
    glGenBuffers(1, &g->ebo);
    // The vertex array must be bound before the layout is set, since it records the attribute
    // pointers and the index buffer binding.
    glBindVertexArray(g->vao);
    SetUpStreamLayout(g->vbo, g->ebo, g == &_particleGeometry);
  }
  // Unbinds the overlay's vertex array; otherwise the next index buffer bound would replace the
  // one it recorded.
  glBindVertexArray(0);

  const std::uint8_t white[4] = {255, 255, 255, 255};
  _white = CreateTexture(1, 1, TextureFormat::Rgba8, white);
  if (!MakeTarget(size, origin)) {
    error = "could not create the off-screen render target";
    return false;
  }
  return true;
}

// An abandoned device makes no GL calls at all. Otherwise deletion is unconditional for most
// names, because GL ignores a 0 in its delete calls for buffers, vertex arrays and textures.
GlDevice::~GlDevice() {
  if (_abandoned) return;
  FreeTarget();
  FreeSceneTarget();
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
  for (Program* p : {&_sky, &_particle, &_overlay})
    if (p->id) glDeleteProgram(p->id);
  for (Program& p : _meshPrograms)
    if (p.id) glDeleteProgram(p.id);
}

// The window's own framebuffer can take the frame: its size and a depth buffer.
bool GlDevice::WindowFits(glm::ivec2 size) const {
  // Without a current SDL window there is no drawable to compare with, so the caller falls back to
  // an off-screen target.
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  if (!window) return false;
  int width = 0, height = 0;
  SDL_GL_GetDrawableSize(window, &width, &height);
  if (glm::ivec2(width, height) != size) return false;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  GLint type = GL_NONE, depthBits = 0;
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,
                                        &type);
  // The depth size may only be asked for when a depth attachment exists. Without one depthBits
  // stays 0 and the window is turned down below.
  if (type != GL_NONE)
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE,
                                          &depthBits);
  glGetError();  // a driver that refuses the query just means: no
  return depthBits >= 16;
}

// Expects the target vertex array to be bound already. Both layouts use locations 0 to 2 for
// position, uv and colour; only the position differs, with three floats for particles and two for
// the overlay.
void GlDevice::SetUpStreamLayout(std::uint32_t vbo, std::uint32_t ebo, bool particles) {
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glEnableVertexAttribArray(2);
  if (particles) {
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex),
                          reinterpret_cast<void*>(offsetof(ParticleVertex, position)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex),
                          reinterpret_cast<void*>(offsetof(ParticleVertex, uv)));
    // GL_TRUE normalises the bytes, so 255 reaches the shader as 1.0. Four separate bytes give R
    // first because it is the lowest byte of the packed colour on a little-endian machine.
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

// Each attribute pointer remembers the array buffer bound when it is set, so the vertex buffer has
// to be bound before locations 0 to 2 are described. The index buffer is not touched here: Upload
// binds it while this vertex array is bound.
void GlDevice::SetUpMeshLayout(std::uint32_t vbo, std::uint32_t instances) {
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<void*>(offsetof(MeshVertex, position)));
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
  // The instance attributes are pointed at each batch's instances as it is drawn.
  glBindBuffer(GL_ARRAY_BUFFER, instances);
  // Five locations, 3 to 7, advance once per instance instead of once per vertex.
  for (GLuint a = 3; a <= 7; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
}

// With `mayLink` false this only tries the cache, and a false result then does not mean that the
// shader is broken.
bool GlDevice::BuildMeshProgram(Program& program, MeshShading shading, std::string& error, bool mayLink) {
  return BuildProgram(_programCache, {_programsMade, _programsLinked, mayLink}, program.id, program.uniforms,
                      ShaderKind::MeshVertex, ShaderKind::MeshFragment, _es, kMeshUniforms, error,
                      shading.Defines());
}

bool GlDevice::BuildParticleProgram(std::string& error, bool mayLink) {
  return BuildProgram(_programCache, {_programsMade, _programsLinked, mayLink}, _particle.id,
                      _particle.uniforms, ShaderKind::ParticleVertex, ShaderKind::ParticleFragment, _es,
                      kParticleUniforms, error);
}

// Particles are drawn only once something emits: their program is made then, not at start.
bool GlDevice::UseParticleProgram() {
  // One failed build is remembered, so the error is logged once and not compiled again for every
  // particle draw.
  if (!_particle.id && !_particleFailed) {
    std::string error;
    if (!BuildParticleProgram(error)) {
      Log::Error("render: the particle shader does not build: " + error);
      if (_particle.id) glDeleteProgram(_particle.id);
      _particle.id = 0;
      _particleFailed = true;
    }
  }
  if (!_particle.id) return false;
  glUseProgram(_particle.id);
  return true;
}

// Returns the program in use, or null when this variant cannot be built. `_view`, its environment
// and `_frame` must be set for the frame before the first call.
GlDevice::Program* GlDevice::UseMeshProgram(const Material& material, float farthest) {
  const MeshShading shading = ShadingFor(material, farthest);
  const int index = shading.Index();
  Program& program = _meshPrograms[index];
  if (!program.id) {
    if (_meshFailed[index]) return nullptr;
    std::string error;
    if (!BuildMeshProgram(program, shading, error)) {
      Log::Error("render: a mesh shader variant does not build (" + shading.Defines() + "): " + error);
      if (program.id) glDeleteProgram(program.id);
      program.id = 0;
      _meshFailed[index] = true;
      return nullptr;
    }
  }
  glUseProgram(program.id);
  // Uniform values stay with their program, so the camera, light and fog are sent once per program
  // and frame. Several materials sharing a variant then pay only for the two uniforms at the end.
  // It relies on `_frame` changing whenever `_view` does.
  if (program.frame != _frame) {
    program.frame = _frame;
    const RenderEnvironment& env = *_view.environment;
    const int* u = program.uniforms;
    glUniformMatrix4fv(u[kViewProj], 1, GL_FALSE, glm::value_ptr(_view.viewProj));
    // Normalising a zero vector would give NaNs, so a missing direction becomes straight down.
    const glm::vec3 light =
        glm::length(env.lightDirection) > 0.0f ? glm::normalize(env.lightDirection) : glm::vec3(0, -1, 0);
    glUniform3fv(u[kLightDirection], 1, glm::value_ptr(light));
    glUniform3fv(u[kLightColor], 1, glm::value_ptr(env.lightColor));
    glUniform3fv(u[kAmbient], 1, glm::value_ptr(env.ambientColor));
    glUniform3f(u[kFog], env.fogStart, env.fogEnd, env.fogDensity);
    glUniform3fv(u[kFogColor], 1, glm::value_ptr(env.fogColor));
    glUniform3fv(u[kCameraPosition], 1, glm::value_ptr(_view.cameraPosition));
  }
  glUniform3fv(program.uniforms[kEmissive], 1, glm::value_ptr(material.emissive));
  glUniform1i(program.uniforms[kLit], material.lit);
  return &program;
}

MeshShading GlDevice::ShadingFor(const Material& material, float farthest) const {
  const RenderEnvironment& env = *_view.environment;
  MeshShading shading{env.fogMode, material.mode == BlendMode::Additive};
  // Linear fog is exactly 1 (no fog) up to its start: a surface wholly nearer than that
  // (with a centimetre to spare for interpolation) is drawn as in clear air, same pixels.
  constexpr float kMargin = 0.01f;
  // With fog from 20 to 60, a surface whose farthest point is at 19.5 is within 19.99 and drops
  // the fog, while one at 19.995 keeps it. A range that is empty or reversed fails the first test
  // and keeps linear fog.
  if (shading.fog == FogMode::Linear && env.fogEnd - env.fogStart >= 1e-4f &&
      farthest <= env.fogStart - kMargin)
    shading.fog = FogMode::None;
  return shading;
}

// The old target goes first, which leaves `_fbo` at 0; it stays 0 when the window's framebuffer is
// used. A non-zero origin always gets an off-screen target. Sizes are raised to at least 1x1, as a
// zero-sized attachment would make the framebuffer incomplete.
bool GlDevice::MakeTarget(glm::ivec2 size, glm::ivec2 origin) {
  FreeTarget();
  _size = glm::max(size, glm::ivec2(1));
  _origin = glm::max(origin, glm::ivec2(0));
  if (_origin == glm::ivec2(0) && WindowFits(_size)) return true;
  return MakeColorDepthTarget(_size, _fbo, _colorBuffer, _depthBuffer);
}

void GlDevice::FreeTarget() { DeleteColorDepthTarget(_fbo, _colorBuffer, _depthBuffer); }

// Counts reserved buffer capacity, not the bytes in use, plus the off-screen targets; textures are
// not included. A 540x960 target adds 540 * 960 * 8 = 4,147,200 bytes, and drawing straight to the
// window adds none.
std::size_t GlDevice::HeldBytes() const {
  std::size_t bytes = _instanceCapacity;
  for (const Geometry* g : {&_particleGeometry, &_overlayGeometry})
    bytes += g->vertexCapacity + g->indexCapacity;
  for (const auto& [id, g] : _geometry) bytes += g.vertexCapacity + g.indexCapacity;
  constexpr std::size_t kTargetBytesPerPixel = 4 + 4;  // RGBA8 colour and 24-bit depth (padded)
  if (_fbo) bytes += std::size_t(_size.x) * std::size_t(_size.y) * kTargetBytesPerPixel;
  if (_sceneFbo) bytes += std::size_t(_sceneSize.x) * std::size_t(_sceneSize.y) * kTargetBytesPerPixel;
  return bytes;
}

void GlDevice::Resize(glm::ivec2 size, glm::ivec2 origin) {
  // Compares after the same clamping as MakeTarget. A 0x0 request is stored as 1x1, so comparing
  // the raw size would rebuild the target on every call.
  if (glm::max(size, glm::ivec2(1)) == _size && glm::max(origin, glm::ivec2(0)) == _origin) return;
  if (!MakeTarget(size, origin)) Log::Error("render: could not resize the render target");
}

// The scene target exists only while the scene is smaller than the picture. With a 540x960
// picture, 270x480 makes one, whereas 1000x2000 is clamped to 540x960 and just frees the old one.
void GlDevice::SetSceneSize(glm::ivec2 size) {
  size = glm::clamp(size, glm::ivec2(1), _size);
  if (size == SceneSize()) return;
  FreeSceneTarget();
  if (size == _size) return;
  if (!MakeColorDepthTarget(size, _sceneFbo, _sceneColorBuffer, _sceneDepthBuffer)) {
    // The full-size picture still draws: slower, never blank.
    Log::Error("render: could not create a " + std::to_string(size.x) + "x" + std::to_string(size.y) +
               " scene target; the scene is drawn at full size");
    FreeSceneTarget();
    return;
  }
  _sceneSize = size;
}

void GlDevice::FreeSceneTarget() {
  // Besides skipping needless work, this keeps the costly glFinish below away from calls that have
  // nothing to free.
  if (!_sceneFbo) return;
  // Mesa's llvmpipe (22.3) loses frames drawn into the picture's own off-screen target after
  // the scene target a queued copy reads is deleted. The scale changes seldom: wait for the
  // GPU to finish with it first.
  glFinish();
  DeleteColorDepthTarget(_sceneFbo, _sceneColorBuffer, _sceneDepthBuffer);
  _sceneSize = glm::ivec2(0);
}

void GlDevice::Upload(Geometry& g, const void* vertices, std::size_t vertexBytes, const void* indices,
                      std::size_t indexBytes) {
  // The index buffer binding belongs to the bound vertex array, so binding another one's buffer
  // without this line would change that one's indices. The vertex array is still bound on return.
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  FillBuffer(GL_ARRAY_BUFFER, g.vertexCapacity, vertices, vertexBytes);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
  FillBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indexCapacity, indices, indexBytes);
  g.indexCount = static_cast<std::int32_t>(indexBytes / sizeof(std::uint32_t));
}

// An item must carry a mesh or, failing that, a line. Both share one map, so a mesh id and a line
// id must never be equal.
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
    SetUpMeshLayout(g.vbo, _instanceBuffer);
  }
  // Any difference in version triggers the upload, not just a higher number. New geometry uploads
  // regardless, since its version could happen to match the default.
  if (created || g.version != version) {
    const auto& vertices = item.mesh ? item.mesh->Vertices() : item.line->Vertices();
    const auto& indices = item.mesh ? item.mesh->Indices() : item.line->Indices();
    Upload(g, vertices.data(), vertices.size() * sizeof(MeshVertex), indices.data(),
           indices.size() * sizeof(std::uint32_t));
    g.version = version;
  }
  return g;
}

bool GlDevice::ReadPixels(std::vector<std::uint8_t>& rgba, glm::ivec2& size) const {
  size = _size;
  // The cast comes first so that the whole product is computed in std::size_t. Rows are tightly
  // packed and start at the bottom of the picture, as GL delivers them.
  rgba.resize(static_cast<std::size_t>(_size.x) * _size.y * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, _fbo);
  // The window's framebuffer has no colour attachment 0; its picture is read from the back buffer,
  // so it has to be read before the buffers are swapped.
  glReadBuffer(_fbo ? GL_COLOR_ATTACHMENT0 : GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, _size.x, _size.y, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  return glGetError() == GL_NO_ERROR;
}

namespace {

// How GL stores the texels, and how the caller's bytes are laid out. The component type is an
// unsigned byte for both formats.
struct GlPixelFormat {
  GLint internalFormat;
  GLenum format;
};

// Coverage is kept in the red channel: GLES 3.0 and WebGL 2 have R8 but WebGL 2 has no
// texture swizzle, so the overlay shader turns it into white at that alpha.
GlPixelFormat GlFormatOf(TextureFormat format) {
  return format == TextureFormat::Coverage8 ? GlPixelFormat{GL_R8, GL_RED} : GlPixelFormat{GL_RGBA8, GL_RGBA};
}

}  // namespace

// A null `pixels` allocates the texture with undefined contents, to be filled through
// UpdateTexture. The caller owns the returned name and gives it back to DeleteTexture.
std::uint32_t GlDevice::CreateTexture(int width, int height, TextureFormat format,
                                      const std::uint8_t* pixels) {
  const GlPixelFormat gl = GlFormatOf(format);
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  // GL expects rows padded to 4 bytes by default. A Coverage8 image 5 pixels wide has 5-byte rows,
  // which would be read as 8 bytes each and come out skewed.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, gl.internalFormat, width, height, 0, gl.format, GL_UNSIGNED_BYTE, pixels);
  // The default minifying filter needs mipmaps, and none are made here: without this line the
  // texture would be incomplete and not sample its pixels.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return name;
}

// `format` must be the one the texture was created with, and the rectangle must lie inside it.
// `pixels` holds only that rectangle, width * BytesPerPixel(format) bytes per row, not the whole
// image.
void GlDevice::UpdateTexture(std::uint32_t name, TextureFormat format, int x, int y, int width, int height,
                             const std::uint8_t* pixels) {
  glBindTexture(GL_TEXTURE_2D, name);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GlFormatOf(format).format, GL_UNSIGNED_BYTE, pixels);
}

void GlDevice::DeleteTexture(std::uint32_t name) {
  if (!_abandoned) glDeleteTextures(1, &name);
}

}  // namespace Engine::detail
