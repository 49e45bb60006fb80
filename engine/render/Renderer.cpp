#include "engine/render/Renderer.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <span>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/render/Camera.h"
#include "engine/render/GlDevice.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleManager.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/PngWriter.h"

namespace Engine {

namespace {

constexpr int kMaxTextureSize = 8192;
constexpr std::size_t kMaxTextureBytes = std::size_t{kMaxTextureSize} * kMaxTextureSize * 4;

template <typename T>
void AddUnique(std::vector<T*>& list, T* item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

// Planes (normal xyz, offset w; inside where dot >= 0) of a view-projection matrix.
std::array<glm::vec4, 6> FrustumPlanes(const glm::mat4& m) {
  // glm indexes the column first, so a fixed second index collects one row of the matrix.
  const glm::vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]);
  const glm::vec4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
  const glm::vec4 r2(m[0][2], m[1][2], m[2][2], m[3][2]);
  const glm::vec4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
  // A point is inside when -w <= x <= w in clip space, and likewise for y and z. The left half, x
  // + w >= 0, is the dot product with r3 + r0. The planes are not normalized, because Outside uses
  // only the sign.
  return {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
}

// Rejects a box only when it lies wholly behind a single plane. A box near a corner of the frustum
// can pass without being visible, which costs a draw but does not lose anything on screen.
bool Outside(const std::array<glm::vec4, 6>& planes, const Bounds& b) {
  for (const glm::vec4& p : planes) {
    // The box corner farthest along the plane normal.
    const glm::vec3 corner(p.x >= 0 ? b.max.x : b.min.x, p.y >= 0 ? b.max.y : b.min.y,
                           p.z >= 0 ? b.max.z : b.min.z);
    if (glm::dot(glm::vec3(p), corner) + p.w < 0.0f) return true;
  }
  return false;
}

// Distance from `eye` to the corner of `b` farthest from it.
float FarthestDistance(const glm::vec3& eye, const Bounds& b) {
  // On each axis the farther of the two faces counts. With the eye at x = 0 and a box from 1 to 3,
  // that is max(1, 3) = 3.
  return glm::length(glm::max(glm::abs(eye - b.min), glm::abs(b.max - eye)));
}

// The most pixels one unit of an object's own space spans on screen, anywhere on it: its
// longest axis among those its mesh curves across, at `nearestDepth`, the depth of its
// nearest possible point. 0 for a mesh without levels (nothing to choose).
float PixelsPerLocalUnit(const Mesh& mesh, const glm::mat4& model, float nearestDepth, float focalPixels) {
  if (mesh.DetailLevels().empty()) return 0.0f;
  const glm::vec3 curved = mesh.CurvedAxes();
  const float scale =
      std::max({curved.x * glm::length(glm::vec3(model[0])), curved.y * glm::length(glm::vec3(model[1])),
                curved.z * glm::length(glm::vec3(model[2]))});
  return scale * focalPixels / nearestDepth;
}

// Whether two particle systems' quads can go in one draw: it sets only the tint and the
// blending.
bool ShareParticleDraw(const Material& a, const Material& b) {
  const auto additive = [](const Material& m) { return m.mode == BlendMode::Additive; };
  return &a == &b || (a.color == b.color && additive(a) == additive(b));
}

// Opaque items batch by mesh and by what their material sets for the whole draw: the
// colour goes with each instance, so materials that differ only in colour (the facade's
// brick, stone and glass, the city's towers) share a draw. A material that glows is a batch
// of its own (its emission is the draw's).
std::uint64_t BatchKey(const Material* material, const Mesh* mesh) {
  constexpr std::uint64_t kOwnShading = 1ull << 31;
  const std::uint64_t shading =
      material->emissive == glm::vec3(0.0f)
          ? (static_cast<std::uint64_t>(material->mode) << 1) | static_cast<std::uint64_t>(material->lit)
          : kOwnShading | material->Id();
  return (shading << 32) | static_cast<std::uint32_t>(mesh ? mesh->Id() : 0);
}

// Whether a renderer hides what lies behind it as an occluder must: an opaque, unfaded box
// whose axes stay the world's (a turned box's world bounds are larger than the box).
bool IsSolidBox(const Mesh& mesh, const Material& material, const glm::vec4& color, const glm::mat4& model) {
  static const Mesh* const box = Mesh::Primitive("box").get();
  if (&mesh != box || material.mode != BlendMode::Opaque || color.a < 1.0f) return false;
  for (int column = 0; column < 3; ++column) {
    int axes = 0;
    for (int row = 0; row < 3; ++row) axes += std::abs(model[column][row]) > 1e-6f;
    if (axes != 1) return false;
  }
  return true;
}

// Particles without a material: unlit, alpha blended, white.
const Material& DefaultParticleMaterial() {
  // Being static, it keeps one address and one id, so draw items can point to it and systems
  // without a material share it.
  static const Material material = [] {
    Material m;
    m.name = "particles";
    m.mode = BlendMode::Transparent;
    m.lit = false;
    return m;
  }();
  return material;
}

}  // namespace

Renderer::Renderer(Scene& scene) : _scene(scene) {}

Renderer::~Renderer() {
  if (!_device) return;
  // Freeing GL objects needs the context current. A window closed before its scene took the
  // context (and its objects) with it: then there is nothing left to free.
  if (!SDL_GL_GetCurrentContext()) _device->Abandon();
  // Runs after Abandon too, so that the texture names are zeroed and the device is released in
  // either case.
  DetachContext();
}

bool Renderer::AttachContext(glm::ivec2 size, glm::ivec2 origin) {
  if (_device) DetachContext();
  std::string error;
  SetTargetSize(size, origin);
  _device = detail::GlDevice::Create(_targetSize, _targetOrigin, _programCacheFolder, error);
  if (!_device) {
    Log::Error("render: cannot draw with this GL context: " + error);
    return false;
  }
  _device->SetSceneSize(SceneSize());
  for (Texture& texture : _textures)
    texture.glName =
        _device->CreateTexture(texture.width, texture.height, texture.format, texture.pixels->data());
  return true;
}

void Renderer::DetachContext() {
  if (!_device) return;
  for (Texture& texture : _textures) {
    if (texture.glName) _device->DeleteTexture(texture.glName);
    texture.glName = 0;
  }
  _device.reset();
}

bool Renderer::DrawsToWindow() const { return _device && _device->DrawsToWindow(); }

int Renderer::ProgramsMade() const { return _device ? _device->ProgramsMade() : 0; }

void Renderer::WarmUpNextFrame(int maxHelpers) {
  _warmUpPending = true;
  _warmUpHelpers = maxHelpers > 0 ? maxHelpers : detail::UsableCpus() - 1;
}

// The lists as DrawFrame hands them to the device (particles by the material of each run), the
// overlays' textures by id as it binds them.
void Renderer::WarmUp() {
  _warmUpPending = false;
  std::vector<const Material*> particles;
  for (const BillboardRun& run : _billboardRuns) particles.push_back(run.material);
  std::vector<detail::OverlayTexture> textures{{_device->WhiteTexture(), TextureFormat::Rgba8}};
  for (const Texture& texture : _textures) textures.push_back({texture.glName, texture.format});
  _lastWarmUp = _device->WarmUp(Environment(), _opaque, _stats.skyDrawn, _transparent, particles, _overlays,
                                textures, _warmUpHelpers);
}

void Renderer::SetTargetSize(glm::ivec2 size, glm::ivec2 origin) {
  _targetSize = glm::max(size, glm::ivec2(1));
  _targetOrigin = glm::max(origin, glm::ivec2(0));
  _drivesCameras = true;
  for (Camera* camera : _cameras) camera->SetPixelSize(_targetSize);
  if (!_device) return;
  _device->Resize(_targetSize, _targetOrigin);
  _device->SetSceneSize(SceneSize());
}

void Renderer::SetRenderScale(float scale) {
  scale = std::clamp(std::isfinite(scale) ? scale : 1.0f, kMinRenderScale, 1.0f);
  if (scale == _renderScale) return;
  _renderScale = scale;
  if (_device) _device->SetSceneSize(SceneSize());
}

glm::ivec2 Renderer::SceneSize() const {
  if (_renderScale >= 1.0f) return _targetSize;
  return glm::max(glm::ivec2(glm::round(glm::vec2(_targetSize) * _renderScale)), glm::ivec2(1));
}

// --- registration -------------------------------------------------------------------------
void Renderer::Register(MeshRenderer& r) { _meshRenderers.Add(r); }
void Renderer::Unregister(MeshRenderer& r) { _meshRenderers.Remove(r); }
void Renderer::Register(LineRenderer& l) { _lines.Add(l); }
void Renderer::Unregister(LineRenderer& l) { _lines.Remove(l); }
// Settings and cameras keep their order: the first enabled one wins.
void Renderer::Register(RenderSettings& s) { AddUnique(_settings, &s); }
void Renderer::Unregister(RenderSettings& s) {
  _settings.erase(std::remove(_settings.begin(), _settings.end(), &s), _settings.end());
}
void Renderer::Register(Camera& c) {
  AddUnique(_cameras, &c);
  if (_drivesCameras) c.SetPixelSize(_targetSize);
}
void Renderer::Unregister(Camera& c) {
  _cameras.erase(std::remove(_cameras.begin(), _cameras.end(), &c), _cameras.end());
}

// Returns a reference into the first registered settings, or to a static default, so nothing is
// copied.
const RenderEnvironment& Renderer::Environment() const {
  static const RenderEnvironment defaults;
  return _settings.empty() ? defaults : _settings.front()->environment;
}

// The first registered camera with the tag wins, then the first of any tag. The result is null
// when none is enabled, and RunStage handles that case.
Camera* Renderer::ActiveCamera() const {
  for (Camera* camera : _cameras)
    if (camera->GetNode().CompareTag("MainCamera")) return camera;
  return _cameras.empty() ? nullptr : _cameras.front();
}

std::size_t Renderer::HeldGpuBytes() const {
  if (!_device) return 0;
  std::size_t bytes = _device->HeldBytes();
  for (const Texture& texture : _textures)
    if (texture.glName)
      bytes += std::size_t(texture.width) * std::size_t(texture.height) * BytesPerPixel(texture.format);
  return bytes;
}

// --- overlays and textures ------------------------------------------------------------------
void Renderer::SubmitOverlay(const DrawList2D& list) { _overlays.push_back(&list); }

TextureId Renderer::CreateTexture(int width, int height, const std::uint8_t* pixels, TextureFormat format) {
  const std::size_t bytes = static_cast<std::size_t>(std::max(width, 0)) *
                            static_cast<std::size_t>(std::max(height, 0)) * BytesPerPixel(format);
  std::shared_ptr<std::vector<std::uint8_t>> copy;
  if (pixels && bytes <= kMaxTextureBytes)
    copy = std::make_shared<std::vector<std::uint8_t>>(pixels, pixels + bytes);
  return AddTexture(width, height, std::move(copy), format, false);
}

TextureId Renderer::CreateTexture(int width, int height,
                                  std::shared_ptr<const std::vector<std::uint8_t>> pixels,
                                  TextureFormat format) {
  return AddTexture(width, height, std::move(pixels), format, true);
}

TextureId Renderer::AddTexture(int width, int height, std::shared_ptr<const std::vector<std::uint8_t>> pixels,
                               TextureFormat format, bool shared) {
  if (width <= 0 || height <= 0 || width > kMaxTextureSize || height > kMaxTextureSize || !pixels ||
      pixels->size() != static_cast<std::size_t>(width) * height * BytesPerPixel(format)) {
    Log::Error("render: CreateTexture(" + std::to_string(width) + ", " + std::to_string(height) +
               ") refused: sizes must be 1.." + std::to_string(kMaxTextureSize) +
               " with pixel data of that size");
    return 0;
  }
  Texture texture;
  texture.width = width;
  texture.height = height;
  texture.format = format;
  texture.pixels = std::move(pixels);
  texture.shared = shared;
  if (_device) texture.glName = _device->CreateTexture(width, height, format, texture.pixels->data());
  _textures.push_back(std::move(texture));
  return static_cast<TextureId>(_textures.size());
}

bool Renderer::UpdateTexture(TextureId id, int x, int y, int width, int height, const std::uint8_t* pixels) {
  if (id == 0 || id > _textures.size() || !pixels) return false;
  Texture& texture = _textures[id - 1];
  if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > texture.width ||
      y + height > texture.height) {
    Log::Error("render: UpdateTexture rectangle outside texture " + std::to_string(id));
    return false;
  }
  if (texture.shared) {
    // The maker's pixels are never changed: the texture takes a copy of its own first.
    texture.pixels = std::make_shared<std::vector<std::uint8_t>>(*texture.pixels);
    texture.shared = false;
  }
  // Not shared: the vector was made (not const) by this renderer.
  auto& own = const_cast<std::vector<std::uint8_t>&>(*texture.pixels);
  const std::size_t pixelBytes = BytesPerPixel(texture.format);
  const std::size_t rowBytes = static_cast<std::size_t>(width) * pixelBytes;
  for (int row = 0; row < height; ++row)
    std::copy_n(pixels + static_cast<std::size_t>(row) * rowBytes, rowBytes,
                own.begin() + (static_cast<std::size_t>(y + row) * texture.width + x) * pixelBytes);
  if (_device && texture.glName)
    _device->UpdateTexture(texture.glName, texture.format, x, y, width, height, pixels);
  return true;
}

glm::ivec2 Renderer::TextureSize(TextureId id) const {
  // Id 0 stands for the white texture that DrawFrame puts in slot 0; unknown ids report an empty
  // size.
  if (id == 0) return {1, 1};
  if (id > _textures.size()) return {0, 0};
  return {_textures[id - 1].width, _textures[id - 1].height};
}

const std::vector<std::uint8_t>* Renderer::TexturePixels(TextureId id) const {
  if (id == 0 || id > _textures.size()) return nullptr;
  return _textures[id - 1].pixels.get();
}

TextureFormat Renderer::GetTextureFormat(TextureId id) const {
  if (id == 0 || id > _textures.size()) return TextureFormat::Rgba8;
  return _textures[id - 1].format;
}

// --- frame ----------------------------------------------------------------------------------
void Renderer::RunStage(FrameStage stage) {
  if (stage != FrameStage::Render) return;
  if (_drivesCameras)
    for (Camera* camera : _cameras) camera->SetPixelSize(_targetSize);
  if (_device) {
    Camera* camera = ActiveCamera();
    if (camera) {
      PrepareFrame(*camera);
    } else {
      _opaque.clear();
      _transparent.clear();
      _billboards.clear();
      _billboardRuns.clear();
      _stats = {};
    }
    if (_warmUpPending) WarmUp();
    DrawFrame(camera);
  }
  _overlays.clear();
}

void Renderer::PrepareFrame(const Camera& camera) {
  _opaque.clear();
  _transparent.clear();
  _billboards.clear();
  _stats = {};
  const glm::mat4 viewProj = camera.ProjectionMatrix() * camera.ViewMatrix();
  const auto planes = FrustumPlanes(viewProj);
  const glm::vec3 eye = camera.GetNode().Position();
  // Pixels one world unit spans at one unit in front of the camera.
  const float focalPixels = camera.ProjectionMatrix()[1][1] * 0.5f * static_cast<float>(camera.PixelSize().y);
  _occlusion.Begin(viewProj, eye);

  for (const MeshRenderer* renderer : _meshRenderers) {
    const Mesh* mesh = renderer->GetMesh().get();
    if (!mesh || mesh->Indices().empty()) continue;
    const glm::mat4& model = renderer->GetNode().LocalToWorld();
    const Bounds bounds = mesh->LocalBounds().Transformed(model);
    if (Outside(planes, bounds)) {
      ++_stats.culled;
      continue;
    }
    const float nearestDepth = std::max(
        glm::distance(eye, bounds.Center()) - glm::length(bounds.max - bounds.Center()), camera.nearClip);
    const float pixelsPerUnit = PixelsPerLocalUnit(*mesh, model, nearestDepth, focalPixels);
    const Material* material = renderer->GetSharedMaterial().get();
    DrawItem item{mesh,
                  nullptr,
                  material,
                  model,
                  renderer->GetColor(),
                  glm::distance(eye, bounds.Center()),
                  FarthestDistance(eye, bounds),
                  BatchKey(material, mesh),
                  pixelsPerUnit,
                  bounds};
    if (renderer->occluder && IsSolidBox(*mesh, *material, item.color, model)) _occlusion.AddOccluder(bounds);
    // A faded opaque object has to blend like a transparent one. Both take their level of
    // detail by batch, once sorted.
    if (material->mode == BlendMode::Opaque && item.color.a >= 1.0f)
      _opaque.push_back(item);
    else
      _transparent.push_back(item);
  }

  for (LineRenderer* line : _lines) {
    line->BuildGeometry(eye);
    if (line->Indices().empty()) continue;
    if (Outside(planes, line->WorldBounds())) {
      ++_stats.culled;
      continue;
    }
    const Material* material = line->GetSharedMaterial().get();
    DrawItem item{nullptr,
                  line,
                  material,
                  glm::mat4(1.0f),
                  line->GetColor(),
                  glm::distance(eye, line->WorldBounds().Center()),
                  FarthestDistance(eye, line->WorldBounds()),
                  BatchKey(material, nullptr),
                  std::numeric_limits<float>::infinity(),
                  line->WorldBounds()};
    if (material->mode == BlendMode::Opaque && item.color.a >= 1.0f)
      _opaque.push_back(item);
    else
      _transparent.push_back(item);
  }

  RemoveOccluded();
  AddParticleItems(eye, focalPixels, camera.nearClip);

  SortOpaqueFrontToBack();
  std::sort(_transparent.begin(), _transparent.end(), [](const DrawItem& a, const DrawItem& b) {
    return a.distance != b.distance ? a.distance > b.distance : a.key < b.key;
  });
  BatchTransparent();
  BatchBillboards();
  _stats.visibleOpaque = static_cast<int>(_opaque.size());
  _stats.visibleTransparent = static_cast<int>(_transparent.size());
  for (std::size_t i = 0; i < _opaque.size(); ++i)
    if (i == 0 || _opaque[i].key != _opaque[i - 1].key || _opaque[i].line) ++_stats.opaqueBatches;
}

void Renderer::RemoveOccluded() {
  // The sky lies beyond everything: every occluder counts against it.
  _occlusion.Uncovered(Occlusion::kScreen, 2.0f, _skyRects);
  _stats.skyShare = 0.0f;
  for (const Occlusion::Rect& rect : _skyRects)
    _stats.skyShare += (rect.max.x - rect.min.x) * (rect.max.y - rect.min.y) / 4.0f;
  _stats.skyDrawn = !_skyRects.empty();
  if (_occlusion.OccluderCount() == 0) return;
  const auto hidden = [this](const DrawItem& item) { return _occlusion.Hides(item.bounds); };
  _stats.occluded = static_cast<int>(std::erase_if(_opaque, hidden) + std::erase_if(_transparent, hidden));
  for (std::size_t i = 0, count = _opaque.size(); i < count; ++i)
    if (_opaque[i].mesh &&
        IsSolidBox(*_opaque[i].mesh, *_opaque[i].material, _opaque[i].color, _opaque[i].model))
      ClipToVisible(i);
}

void Renderer::ClipToVisible(std::size_t index) {
  // Worth a question only when it may save this much of the screen (a share of its pixels).
  constexpr float kMinShare = 0.02f;
  _occlusion.VisibleParts(_opaque[index].bounds, kMinShare, _parts);
  if (_parts.empty()) return;
  // The box drawn over each part instead: the same faces, lighting and fog where it shows,
  // in the same batch. Its distances stay the whole box's, which only makes sorting and fog
  // choices cautious.
  const DrawItem whole = _opaque[index];
  const glm::vec3 size = whole.bounds.Size();
  for (std::size_t p = 0; p < _parts.size(); ++p) {
    const Bounds& part = _parts[p];
    glm::vec3 stretch(1.0f);
    for (int axis = 0; axis < 3; ++axis)
      if (size[axis] > 0.0f) stretch[axis] = part.Size()[axis] / size[axis];
    DrawItem item = whole;
    item.model = glm::translate(glm::mat4(1.0f), part.min) * glm::scale(glm::mat4(1.0f), stretch) *
                 glm::translate(glm::mat4(1.0f), -whole.bounds.min) * whole.model;
    item.bounds = part;
    if (p == 0)
      _opaque[index] = item;
    else
      _opaque.push_back(item);
  }
  ++_stats.clipped;
}

// Batches (runs of one mesh and material, the way DrawOpaque instances them; a line is a
// run of its own) nearest first, and each batch's instances nearest first: what is drawn
// first hides what lies behind it, and hidden pixels are rejected before they are shaded.
void Renderer::SortOpaqueFrontToBack() {
  std::sort(_opaque.begin(), _opaque.end(), [](const DrawItem& a, const DrawItem& b) {
    return a.key != b.key ? a.key < b.key : a.distance < b.distance;
  });
  _opaqueRuns.clear();
  for (std::size_t start = 0; start < _opaque.size();) {
    const std::size_t end = TakeBatchDetail(_opaque, start);
    _opaqueRuns.push_back({_opaque[start].distance, start, end});
    start = end;
  }
  std::sort(_opaqueRuns.begin(), _opaqueRuns.end(), [](const OpaqueRun& a, const OpaqueRun& b) {
    return a.distance != b.distance ? a.distance < b.distance : a.first < b.first;
  });
  _sorted.clear();
  for (const OpaqueRun& run : _opaqueRuns)
    _sorted.insert(_sorted.end(), _opaque.begin() + run.first, _opaque.begin() + run.end);
  _opaque.swap(_sorted);
}

// Transparent items are drawn in their back-to-front order, so only neighbours in it can
// share a draw: runs of one mesh and key, instanced in that order, which blends exactly as
// drawing them one by one.
void Renderer::BatchTransparent() {
  for (std::size_t start = 0; start < _transparent.size();) {
    start = TakeBatchDetail(_transparent, start);
    ++_stats.transparentBatches;
  }
}

std::size_t Renderer::TakeBatchDetail(std::vector<DrawItem>& items, std::size_t start) {
  std::size_t end = start + 1;
  const Mesh* mesh = items[start].mesh;
  if (!mesh) return end;  // a line: geometry of its own
  float pixelsPerUnit = items[start].pixelsPerUnit;
  while (end < items.size() && items[end].key == items[start].key && items[end].mesh == mesh)
    pixelsPerUnit = std::max(pixelsPerUnit, items[end++].pixelsPerUnit);
  // One level for the whole batch, fine enough for its largest instance on screen: a batch
  // split by level would cost a draw more than the triangles it saves.
  const Mesh* level = &mesh->ForPixelsPerUnit(pixelsPerUnit);
  for (std::size_t i = start; i < end; ++i) items[i].mesh = level;
  return end;
}

// Billboard systems back to front, in runs that share a draw (ShareParticleDraw): the quads
// of a run go out in that same order, so they blend as if drawn system by system.
void Renderer::BatchBillboards() {
  std::sort(_billboards.begin(), _billboards.end(),
            [](const Billboard& a, const Billboard& b) { return a.distance > b.distance; });
  _billboardSystems.clear();
  _billboardRuns.clear();
  for (std::size_t i = 0; i < _billboards.size(); ++i) {
    const Billboard& billboard = _billboards[i];
    _billboardSystems.push_back(billboard.system);
    if (i == 0 || !ShareParticleDraw(*_billboardRuns.back().material, *billboard.material))
      _billboardRuns.push_back({billboard.material, i, i + 1});
    else
      _billboardRuns.back().end = i + 1;
  }
  _stats.particleBatches = static_cast<int>(_billboardRuns.size());
}

void Renderer::AddParticleItems(const glm::vec3& eye, float focalPixels, float nearClip) {
  const ParticleManager* particles = _scene.FindSystem<ParticleManager>();
  if (!particles) return;
  for (const ParticleSystem* system : particles->Systems()) {
    if (system->ParticleCount() == 0) continue;
    const Material& material =
        system->GetSharedMaterial() ? *system->GetSharedMaterial() : DefaultParticleMaterial();
    if (system->renderMode == ParticleRenderMode::Billboard || !system->GetMesh()) {
      _billboards.push_back({glm::distance(eye, system->GetNode().Position()), system, &material});
      continue;
    }
    const Mesh* mesh = system->GetMesh().get();
    const bool world = system->simulationSpace == SimulationSpace::World;
    const glm::mat4 toWorld = world ? glm::mat4(1.0f) : system->GetNode().LocalToWorld();
    const glm::mat4 rotation = glm::mat4_cast(system->GetNode().Rotation());
    // How far a particle of size 1 reaches from its centre, turned any way.
    const Bounds& local = mesh->LocalBounds();
    const float reach = glm::length(glm::max(glm::abs(local.min), glm::abs(local.max)));
    for (const Particle& p : system->Particles()) {
      const glm::vec3 position = glm::vec3(toWorld * glm::vec4(p.position, 1.0f));
      const glm::mat4 model =
          glm::scale(glm::translate(glm::mat4(1.0f), position) * rotation, glm::vec3(p.size));
      const float distance = glm::distance(eye, position), radius = p.size * reach;
      DrawItem item{mesh,
                    nullptr,
                    &material,
                    model,
                    p.color * material.color,
                    distance,
                    distance + radius,
                    BatchKey(&material, mesh),
                    PixelsPerLocalUnit(*mesh, model, std::max(distance - radius, nearClip), focalPixels),
                    Bounds{position - glm::vec3(radius), position + glm::vec3(radius)}};
      if (material.mode == BlendMode::Opaque && item.color.a >= 1.0f)
        _opaque.push_back(item);
      else
        _transparent.push_back(item);
    }
  }
}

void Renderer::DrawFrame(const Camera* camera) {
  _keptPixels.clear();
  detail::FrameView view;
  view.environment = &Environment();
  if (camera) {
    const Node& node = camera->GetNode();
    view.viewProj = camera->ProjectionMatrix() * camera->ViewMatrix();
    view.cameraPosition = node.Position();
    view.cameraRight = node.Right();
    view.cameraUp = node.Up();
  }
  _device->BeginFrame(view);
  _device->DrawOpaque(_opaque, _stats);
  if (_stats.skyDrawn) _device->DrawSky(_skyRects);
  _device->DrawTransparent(_transparent, _stats);
  const std::span<const ParticleSystem* const> systems = _billboardSystems;
  for (const BillboardRun& run : _billboardRuns)
    _device->DrawParticles(systems.subspan(run.first, run.end - run.first), *run.material, _stats);
  _device->ResolveScene();
  if (!_overlays.empty()) {
    // By texture id, id 0 the white texture; its capacity grows only when textures are added.
    _overlayTextures.resize(_textures.size() + 1);
    _overlayTextures[0] = {_device->WhiteTexture(), TextureFormat::Rgba8};
    for (std::size_t i = 0; i < _textures.size(); ++i)
      _overlayTextures[i + 1] = {_textures[i].glName, _textures[i].format};
    for (const DrawList2D* list : _overlays) _device->DrawOverlay(*list, _overlayTextures, _stats);
  }
  _device->EndFrame();
}

// --- read back ------------------------------------------------------------------------------
bool Renderer::ReadPixels(std::vector<std::uint8_t>& rgba, glm::ivec2& size) const {
  if (!_device) return false;
  // A frame stored by KeepFrame takes precedence until the next DrawFrame clears it.
  if (!_keptPixels.empty()) {
    rgba = _keptPixels;
    size = _keptSize;
    return true;
  }
  return _device->ReadPixels(rgba, size);
}

bool Renderer::KeepFrame() {
  if (!_device) return false;
  _keptPixels.clear();
  std::vector<std::uint8_t> pixels;
  // The read goes into a local and the old frame is already cleared, so a failure leaves no kept
  // frame at all.
  if (!_device->ReadPixels(pixels, _keptSize)) return false;
  _keptPixels = std::move(pixels);
  return true;
}

bool Renderer::SaveScreenshot(const std::string& path) const {
  if (!_device) {
    Log::Error("render: cannot save screenshot " + path + ": the renderer is headless (no frame is drawn)");
    return false;
  }
  std::vector<std::uint8_t> pixels;
  glm::ivec2 size;
  std::string error;
  // The write is skipped when the read fails. `error` is then still empty, which selects the
  // fallback text below.
  if (!ReadPixels(pixels, size) || !WritePngBottomUp(path, size.x, size.y, pixels, error)) {
    Log::Error("render: cannot save screenshot " + path + ": " +
               (error.empty() ? "reading the frame failed" : error));
    return false;
  }
  return true;
}

}  // namespace Engine
