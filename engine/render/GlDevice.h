#pragma once
// The renderer's GL half (internal to engine/render): shaders, the off-screen target, GPU
// copies of meshes and lines, and the draw calls. Everything here needs a current context;
// the Renderer only creates a device once one is attached.
#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/render/DrawList2D.h"
#include "engine/render/Material.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shaders.h"

namespace Engine {
class ParticleSystem;
}

namespace Engine::detail {

struct FrameView {
  glm::mat4 viewProj{1.0f};
  glm::vec3 cameraPosition{0.0f};
  glm::vec3 cameraRight{1.0f, 0.0f, 0.0f};
  glm::vec3 cameraUp{0.0f, 1.0f, 0.0f};
  const RenderEnvironment* environment = nullptr;
};

class GlDevice {
 public:
  // Null and `error` set when the context lacks what we need or a shader fails.
  // `programCache`: the folder linked programs are kept in between runs (empty: none).
  // `origin`: where the target's picture goes in the window, pixels from the bottom-left.
  static std::unique_ptr<GlDevice> Create(glm::ivec2 size, glm::ivec2 origin,
                                          const std::filesystem::path& programCache, std::string& error);
  ~GlDevice();
  GlDevice(const GlDevice&) = delete;
  GlDevice& operator=(const GlDevice&) = delete;

  void Resize(glm::ivec2 size, glm::ivec2 origin);
  // The scene's passes (BeginFrame to the particles) draw at `size` pixels, at most the
  // target's: smaller, into a scene target of that size made here, which ResolveScene
  // stretches over the whole picture; the target's own size, straight into the picture.
  void SetSceneSize(glm::ivec2 size);
  glm::ivec2 SceneSize() const { return _sceneFbo ? _sceneSize : _size; }
  // Frames go straight into the window's back buffer when it is the target's size and has
  // a depth buffer (no pass needs the picture afterwards); otherwise into an off-screen
  // target copied to the window at the end of the frame, at the target's origin, the rest
  // of the window cleared black when the picture does not start at its corner.
  bool DrawsToWindow() const { return _fbo == 0; }
  // Bytes of the buffers and the off-screen target this device holds (textures are counted
  // by their owner): what a phone's GPU memory pays for the scene's geometry.
  std::size_t HeldBytes() const;
  // The context is gone: forget the GL names instead of deleting them (deleting would call
  // into a dead context).
  void Abandon() { _abandoned = true; }

  // Binds the target, clears it and sets up the frame's lighting.
  void BeginFrame(const FrameView& view);
  // Opaque items in runs of equal mesh and material: one instanced draw per run.
  void DrawOpaque(std::span<const DrawItem> items, RenderStats& stats);
  // The sky gradient over `rects` (normalised device rectangles, where occluders leave the
  // screen), after the opaque objects: only where none of them is (depth test against the
  // far plane), so covered pixels are never shaded twice.
  void DrawSky(std::span<const Occlusion::Rect> rects);
  // Items sorted back to front, each run of one mesh and key in one instanced draw.
  void DrawTransparent(std::span<const DrawItem> items, RenderStats& stats);
  // The billboards of `systems` (back to front, all drawn with `material`'s tint and
  // blending) in one draw, system after system.
  void DrawParticles(std::span<const ParticleSystem* const> systems, const Material& material,
                     RenderStats& stats);
  // After the scene's passes, before the overlays: a smaller scene is stretched over the
  // picture with linear filtering, and the overlays then draw at the picture's full size.
  // Does nothing when the scene is drawn at the picture's size.
  void ResolveScene();
  void DrawOverlay(const DrawList2D& list, std::span<const OverlayTexture> textures, RenderStats& stats);
  // Copies an off-screen target to the default framebuffer (the window).
  void EndFrame();

  // The frame drawn last: the window's back buffer (valid until it is presented) or the
  // off-screen target.
  bool ReadPixels(std::vector<std::uint8_t>& rgba, glm::ivec2& size) const;

  std::uint32_t CreateTexture(int width, int height, TextureFormat format, const std::uint8_t* pixels);
  void UpdateTexture(std::uint32_t name, TextureFormat format, int x, int y, int width, int height,
                     const std::uint8_t* pixels);
  void DeleteTexture(std::uint32_t name);
  std::uint32_t WhiteTexture() const { return _white; }

  // Builds the programs a frame of these lists uses and makes each kind of draw it asks for
  // once (a program with the state its pass sets around it), all at the same time on up to
  // `maxHelpers` helper contexts sharing this one's objects (fewer than two: nothing). A driver that compiles
  // its code for a program and a state at the first draw (Mesa's llvmpipe: 15-40 ms each, one after another
  // on the drawing thread) then does it on several cores at once and keeps the results in its shader cache,
  // where the frame's own draws find them. Each program is built once, by one helper, and is this device's
  // from then on. Helpers draw into a one-pixel viewport of triangles of no area, and are gone on return
  // (this context current again). A helper that cannot start, or a program that does not build there, is left
  // to the frame, which builds (and reports) it as it always did. When every program came from the cache
  // folder the driver has seen them all before, and kept its own code for them too: nothing
  // is warmed then, and nothing either where contexts cannot be shared between threads (the
  // browser).
  WarmUpStats WarmUp(const RenderEnvironment& environment, std::span<const DrawItem> opaque, bool sky,
                     std::span<const DrawItem> transparent, std::span<const Material* const> particles,
                     std::span<const DrawList2D* const> overlays, std::span<const OverlayTexture> textures,
                     int maxHelpers);
  // Programs this device has linked or loaded: each at most once, on whichever thread.
  int ProgramsMade() const { return _programsMade.load(); }
  int ProgramsLinked() const { return _programsLinked.load(); }

 private:
  // One kind of draw, as the driver's code for it is chosen: the program, the blending, depth
  // and culling of its pass, the texture it samples. (No uniform decides a branch in our
  // shaders: Mesa would compile a program again for each value of one.)
  struct WarmUpDraw {
    enum class Pass : std::uint8_t { Mesh, Sky, Particles, Overlay };
    Pass pass = Pass::Mesh;
    MeshShading shading;                  // Mesh
    BlendMode blend = BlendMode::Opaque;  // Mesh, Particles
    OverlayTexture texture;               // Overlay
    bool operator==(const WarmUpDraw& o) const {
      return pass == o.pass && shading.Index() == o.shading.Index() && blend == o.blend &&
             texture.glName == o.texture.glName && texture.format == o.texture.format;
    }
  };
  struct Program {
    std::uint32_t id = 0;
    int uniforms[16] = {};
    std::uint64_t frame = 0;  // the frame whose uniforms it holds (mesh programs)
  };
  struct Geometry {
    std::uint32_t vao = 0, vbo = 0, ebo = 0;
    std::size_t vertexCapacity = 0, indexCapacity = 0;  // bytes
    std::int32_t indexCount = 0;
    std::uint32_t version = 0;
  };
  struct Instance {
    glm::mat4 model;
    glm::vec4 color;
  };

  GlDevice() = default;
  bool Init(glm::ivec2 size, glm::ivec2 origin, const std::filesystem::path& programCache,
            std::string& error);
  bool MakeTarget(glm::ivec2 size, glm::ivec2 origin);
  // The bound vertex array's attributes: a mesh's vertices and its instances (model matrix
  // and colour, pointed at per batch), or a streamed particle or overlay vertex.
  static void SetUpMeshLayout(std::uint32_t vbo, std::uint32_t instances);
  static void SetUpStreamLayout(std::uint32_t vbo, std::uint32_t ebo, bool particles);
  bool WindowFits(glm::ivec2 size) const;
  void FreeTarget();
  void FreeSceneTarget();
  Geometry& GeometryFor(const DrawItem& item);
  void Upload(Geometry& g, const void* vertices, std::size_t vertexBytes, const void* indices,
              std::size_t indexBytes);
  // The mesh program for `material` at `farthest` world units from the camera at most;
  // bound, with this frame's uniforms. Null if it does not compile (logged once).
  Program* UseMeshProgram(const Material& material, float farthest);
  bool UseParticleProgram();  // made on first use; false (logged once) if it does not build
  MeshShading ShadingFor(const Material& material, float farthest) const;
  // `mayLink` false: only from the cache folder (false if it is not there).
  bool BuildMeshProgram(Program& program, MeshShading shading, std::string& error, bool mayLink = true);
  bool BuildParticleProgram(std::string& error, bool mayLink = true);
  bool BuildWarmUpProgram(const WarmUpDraw& draw, std::string& error, bool mayLink);
  // The kinds of draw a frame of these lists makes, each once, in the order it makes them.
  std::vector<WarmUpDraw> PlanWarmUp(std::span<const DrawItem> opaque, bool sky,
                                     std::span<const DrawItem> transparent,
                                     std::span<const Material* const> particles,
                                     std::span<const DrawList2D* const> overlays,
                                     std::span<const OverlayTexture> textures) const;
  Program& ProgramOf(const WarmUpDraw& draw);
  // Makes `draw` on the helper context current on the calling thread.
  void MakeWarmUpDraw(const WarmUpDraw& draw, bool offScreen);
  void UploadInstances(std::span<const DrawItem> items);
  void DrawBatch(Geometry& g, std::size_t firstInstance, std::size_t count);
  // The end of the run of items from `start` one instanced draw takes, and the farthest
  // distance in it (for the shading's fog).
  static std::size_t RunEnd(std::span<const DrawItem> items, std::size_t start, float& farthest);
  // That run's draw, instances uploaded; counted in `stats`.
  void DrawRun(std::span<const DrawItem> items, std::size_t start, std::size_t end, RenderStats& stats);

  bool _es = false;
  glm::ivec2 _size{0};
  glm::ivec2 _origin{0};  // of the picture in the window
  std::uint32_t _fbo = 0, _colorBuffer = 0, _depthBuffer = 0;
  glm::ivec2 _sceneSize{0};  // of the scene target, when there is one
  std::uint32_t _sceneFbo = 0, _sceneColorBuffer = 0, _sceneDepthBuffer = 0;
  ProgramCache _programCache;
  std::atomic<int> _programsMade{0};
  std::atomic<int> _programsLinked{0};  // of them, from source: this driver had not seen them
  std::array<Program, MeshShading::kCount> _meshPrograms;  // compiled on first use
  std::array<bool, MeshShading::kCount> _meshFailed{};
  Program _sky, _particle, _overlay;
  bool _particleFailed = false;
  std::uint64_t _frame = 0;
  std::uint32_t _emptyVao = 0;
  std::uint32_t _instanceBuffer = 0;
  std::size_t _instanceCapacity = 0;  // bytes
  std::vector<Instance> _instances;
  Geometry _particleGeometry, _overlayGeometry;
  std::vector<std::uint8_t> _particleVertices;
  std::vector<std::uint32_t> _particleIndices;
  std::uint32_t _white = 0;
  std::unordered_map<std::uint64_t, Geometry> _geometry;  // by Mesh::Id / LineRenderer::GeometryId
  FrameView _view;
  bool _abandoned = false;
};

}  // namespace Engine::detail
