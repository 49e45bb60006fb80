#pragma once
// The scene's renderer (scene.GetOrAddSystem<Renderer>(), FrameStage::Render). It starts
// headless: it draws nothing and makes no GL call, so tests and the headless runner pay
// nothing for it. AttachContext hands it a current GL 3.3 core (or GLES 3.0) context; from
// then on each frame draws straight into the window when it is the target's size (else into
// an off-screen target copied to the window): opaque objects and lines front to back,
// batched by material and mesh (instanced), the sky gradient where they left the background,
// transparent and additive objects back to front (neighbours of one material and mesh
// instanced together), billboard particles (neighbours of one look in one draw), then the
// submitted overlays; at a render scale below 1 everything before the overlays goes into a
// smaller target, stretched over the picture. Curved meshes are drawn at the level of detail their size on
// screen needs, one level for each batch.
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Scene.h"
#include "engine/render/Bounds.h"
#include "engine/render/DrawList2D.h"
#include "engine/render/Occlusion.h"
#include "engine/render/RegisteredList.h"
#include "engine/render/RenderScaleController.h"
#include "engine/render/RenderSettings.h"

namespace Engine {

class Camera;
class LineRenderer;
class Material;
class Mesh;
class ParticleSystem;
class MeshRenderer;
class RenderSettings;
namespace detail {
class GlDevice;
// A texture the way the overlay pass binds it.
struct OverlayTexture {
  std::uint32_t glName = 0;
  TextureFormat format = TextureFormat::Rgba8;
};
}  // namespace detail

// What the last prepared frame held; counts are machine independent.
struct RenderStats {
  int visibleOpaque = 0;
  int visibleTransparent = 0;  // transparent and additive objects, lines included
  int culled = 0;
  int occluded = 0;            // inside the frustum, hidden behind occluders
  int clipped = 0;             // boxes drawn only over the part of them occluders leave showing
  bool skyDrawn = true;        // false when occluders cover the whole screen
  float skyShare = 1.0f;       // of the screen the sky is drawn over (where occluders leave it)
  int opaqueBatches = 0;       // one instanced draw each
  int transparentBatches = 0;  // neighbours back to front of one mesh and key: a draw each
  int particleBatches = 0;     // billboard systems sharing a draw (one material's look)
  int drawCalls = 0;           // GL draws issued (0 headless)
  long triangles = 0;          // triangles those draws asked for
};

// What warming up before a frame did (Renderer::WarmUpNextFrame); machine independent where
// helper contexts can be made.
struct WarmUpStats {
  int helpers = 0;        // helper contexts asked for
  int draws = 0;          // kinds of draw made once on them
  int programsBuilt = 0;  // programs those helpers built (each once)
  int helpersFailed = 0;  // helpers that could not make a context current
};

// One object to draw this frame, in world space.
struct DrawItem {
  const Mesh* mesh = nullptr;  // null for a line (see line)
  const LineRenderer* line = nullptr;
  const Material* material = nullptr;
  glm::mat4 model{1.0f};
  glm::vec4 color{1.0f};
  float distance = 0.0f;  // from the camera, for sorting transparent items
  float farthest = 0.0f;  // from the camera to the farthest corner of its bounds
  std::uint64_t key = 0;  // material then mesh, for batching
  // The most pixels one unit of the mesh's own space (along its curved axes) spans on
  // screen, for its level of detail; unknown (full detail) unless worked out.
  float pixelsPerUnit = std::numeric_limits<float>::infinity();
  Bounds bounds;  // world space
};

class Renderer : public SceneSystem {
 public:
  static constexpr std::uint32_t kStages = Scene::StageBit(FrameStage::Render);

  explicit Renderer(Scene& scene);
  ~Renderer() override;
  void RunStage(FrameStage stage) override;

  // --- back end -------------------------------------------------------------------------
  // Starts drawing with the GL context current on this thread, into a target of `size`
  // pixels shown at `origin` in the window (see SetTargetSize). False (and an error logged)
  // if the shaders or the target cannot be made; the renderer then stays headless.
  bool AttachContext(glm::ivec2 size, glm::ivec2 origin = glm::ivec2(0));
  // The folder linked shader programs are kept in between runs, for every later
  // AttachContext (empty, the default: programs are compiled at every attach).
  void SetProgramCacheFolder(std::filesystem::path folder) { _programCacheFolder = std::move(folder); }
  // Before the next frame draws, its programs are built and its kinds of draw made once on
  // helper contexts side by side (GlDevice::WarmUp), so a first frame on a driver that
  // compiles at the first draw waits for the slowest of them instead of all in a row. The
  // same picture either way. Helpers: at most `maxHelpers`, by default one fewer than the
  // CPUs the process may use (two CPUs: none, the frame compiles as fast on its own).
  void WarmUpNextFrame(int maxHelpers = 0);
  const WarmUpStats& LastWarmUp() const { return _lastWarmUp; }
  // Programs the attached context's device has linked or loaded (0 headless).
  int ProgramsMade() const;
  // Frees the GL objects (the context must still be current) and goes headless again.
  // Call it before the window goes; a renderer outliving its context skips the frees.
  void DetachContext();
  bool IsHeadless() const { return _device == nullptr; }
  // Frames go straight into the window (its size, with depth) rather than through an
  // off-screen target the window's size (at a render scale below 1 the scene still goes
  // through its smaller target first). False when headless.
  bool DrawsToWindow() const;
  // Pixel size of the render target. Once a size is set (here or by AttachContext), every
  // camera of the scene takes it at once, when it is enabled, and each frame, headless too,
  // so projections agree with the UI's screen. Until then cameras keep their own size.
  // `origin`: where the picture goes in the window, pixels from its bottom-left corner; a
  // window larger than the picture is black around it.
  void SetTargetSize(glm::ivec2 size, glm::ivec2 origin = glm::ivec2(0));
  glm::ivec2 TargetSize() const { return _targetSize; }
  // The 3D scene (opaque, sky, transparent, particles) is drawn at `scale` times the
  // target's size, into an off-screen target of that size made here (never per frame), and
  // stretched over the picture with linear filtering; the overlays are drawn after it at the
  // full size, so text stays sharp. At 1 (the default) the scene goes straight into the
  // picture, with no extra copy. Clamped to [kMinRenderScale, 1]. Cameras, ReadPixels and
  // screenshots keep the target's size whatever the scale.
  void SetRenderScale(float scale);
  float RenderScale() const { return _renderScale; }
  // Pixels the scene is drawn at: the target's size times the render scale, rounded.
  glm::ivec2 SceneSize() const;

  // --- overlays and textures (the UI) ---------------------------------------------------
  // Drawn after the scene this frame, in submission order, alpha blended, no depth, in
  // pixels from the bottom-left. The list must stay alive until the Render stage has run.
  void SubmitOverlay(const DrawList2D& list);
  // width * height pixels of `format`, rows packed, the first row at v = 0. Headless: a
  // valid id whose pixels are kept until a context is attached. 0 (the white texture) on
  // bad arguments.
  TextureId CreateTexture(int width, int height, const std::uint8_t* pixels,
                          TextureFormat format = TextureFormat::Rgba8);
  // The same with pixels the caller keeps too (a font's atlas): the renderer holds a share
  // instead of a copy, and copies only if the texture is updated.
  TextureId CreateTexture(int width, int height, std::shared_ptr<const std::vector<std::uint8_t>> pixels,
                          TextureFormat format);
  // Replaces a sub-rectangle with pixels of the texture's own format. False for an unknown
  // id or a rectangle outside the texture.
  bool UpdateTexture(TextureId id, int x, int y, int width, int height, const std::uint8_t* pixels);
  glm::ivec2 TextureSize(TextureId id) const;
  TextureFormat GetTextureFormat(TextureId id) const;  // Rgba8 for id 0 and unknown ids
  // The CPU copy kept for a lost context; null for id 0 and unknown ids.
  const std::vector<std::uint8_t>* TexturePixels(TextureId id) const;

  // --- read back ------------------------------------------------------------------------
  // RGBA8 pixels of the last drawn frame, rows from the bottom. False when headless. A frame
  // drawn into the window is readable until the window presents it, unless kept.
  bool ReadPixels(std::vector<std::uint8_t>& rgba, glm::ivec2& size) const;
  // Copies the frame just drawn, so ReadPixels and SaveScreenshot return it even after the
  // window presented it, until the next frame is drawn. Call it before presenting. False
  // when headless.
  bool KeepFrame();
  // The last drawn frame as a PNG (top row first). False, with an error logged, when
  // headless or when the file cannot be written.
  bool SaveScreenshot(const std::string& path) const;

  // --- the CPU half of a frame ----------------------------------------------------------
  // Visibility, batching and sorting for `camera`; the Render stage runs it before drawing.
  // Public so its cost can be measured and its decisions tested without a display.
  void PrepareFrame(const Camera& camera);
  const std::vector<DrawItem>& OpaqueItems() const { return _opaque; }
  const std::vector<DrawItem>& TransparentItems() const { return _transparent; }
  const RenderStats& Stats() const { return _stats; }
  // Where the sky is drawn: the screen the occluders leave (normalised device rectangles).
  const std::vector<Occlusion::Rect>& SkyRects() const { return _skyRects; }
  // GPU memory held now: geometry, instance and overlay buffers, the off-screen target and
  // the textures uploaded (0 without a context). The window's own buffers are not counted.
  std::size_t HeldGpuBytes() const;
  // The environment of the first enabled RenderSettings, or the defaults.
  const RenderEnvironment& Environment() const;
  // The enabled camera that draws: tagged "MainCamera" first, else the first enabled one.
  Camera* ActiveCamera() const;

  // --- registration (the components call these from OnEnable / OnDisable) ----------------
  void Register(MeshRenderer& renderer);
  void Unregister(MeshRenderer& renderer);
  void Register(LineRenderer& line);
  void Unregister(LineRenderer& line);
  void Register(RenderSettings& settings);
  void Unregister(RenderSettings& settings);
  void Register(Camera& camera);
  void Unregister(Camera& camera);

 private:
  struct Texture {
    int width = 0;
    int height = 0;
    TextureFormat format = TextureFormat::Rgba8;
    // CPU copy, perhaps shared with the caller: uploads on attach, survives a detach.
    std::shared_ptr<const std::vector<std::uint8_t>> pixels;
    bool shared = false;  // pixels the caller holds too; else made by this renderer, writable
    std::uint32_t glName = 0;
  };

  struct OpaqueRun {
    float distance;  // of its nearest item
    std::size_t first, end;
  };

  TextureId AddTexture(int width, int height, std::shared_ptr<const std::vector<std::uint8_t>> pixels,
                       TextureFormat format, bool shared);
  // Takes out the items hidden behind occluders; decides where the sky shows.
  void RemoveOccluded();
  // Narrows a large opaque box partly behind occluders to the parts that may show.
  void ClipToVisible(std::size_t opaqueIndex);
  void SortOpaqueFrontToBack();
  void BatchTransparent();
  // The run of items from `start` that share one draw (a mesh and key), all given the level
  // of detail the largest of them needs; returns the end of the run.
  static std::size_t TakeBatchDetail(std::vector<DrawItem>& items, std::size_t start);
  void BatchBillboards();
  void DrawFrame(const Camera* camera);
  void AddParticleItems(const glm::vec3& cameraPosition, float focalPixels, float nearClip);
  void WarmUp();

  struct Billboard {
    float distance;  // of its node from the camera
    const ParticleSystem* system;
    const Material* material;
  };
  struct BillboardRun {
    const Material* material;
    std::size_t first, end;  // in _billboardSystems
  };
  std::vector<Billboard> _billboards;                    // back to front once sorted
  std::vector<const ParticleSystem*> _billboardSystems;  // the same order, for the device
  std::vector<BillboardRun> _billboardRuns;

  Scene& _scene;
  std::unique_ptr<detail::GlDevice> _device;
  std::filesystem::path _programCacheFolder;
  glm::ivec2 _targetSize{540, 960};
  glm::ivec2 _targetOrigin{0};
  bool _drivesCameras = false;  // a target size was given
  float _renderScale = 1.0f;
  bool _warmUpPending = false;
  int _warmUpHelpers = 0;
  WarmUpStats _lastWarmUp;

  RegisteredList<MeshRenderer> _meshRenderers;
  RegisteredList<LineRenderer> _lines;
  std::vector<RenderSettings*> _settings;
  std::vector<Camera*> _cameras;

  Occlusion _occlusion;
  std::vector<Occlusion::Rect> _skyRects;
  std::vector<Bounds> _parts;  // scratch of ClipToVisible
  std::vector<DrawItem> _opaque;
  std::vector<DrawItem> _transparent;
  std::vector<DrawItem> _sorted;  // scratch of SortOpaqueFrontToBack
  std::vector<OpaqueRun> _opaqueRuns;
  std::vector<const DrawList2D*> _overlays;
  std::vector<Texture> _textures;                        // index = id - 1; id 0 is the white texture
  std::vector<detail::OverlayTexture> _overlayTextures;  // by texture id, for the overlay pass
  RenderStats _stats;
  std::vector<std::uint8_t> _keptPixels;  // KeepFrame's copy; empty when none is kept
  glm::ivec2 _keptSize{0};
};

}  // namespace Engine
