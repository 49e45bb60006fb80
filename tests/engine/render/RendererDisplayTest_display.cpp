// Draws small fixture scenes into a real GL context (Xvfb + llvmpipe) and checks pixels where
// the camera projects known objects.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>
#include <epoxy/gl.h>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/loop/FrameLoop.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "support/AllocationCounter.h"

using namespace Engine;

namespace {

// Builds a fresh material for each call, so a test that changes one object's material leaves the
// others alone. Unlit colours can be predicted exactly, which is why many tests pass false for
// lit.
std::shared_ptr<Material> MakeMaterial(glm::vec4 color, BlendMode mode = BlendMode::Opaque, bool lit = true) {
  auto m = std::make_shared<Material>();
  m->color = color;
  m->mode = mode;
  m->lit = lit;
  return m;
}

// Channels are widened to int so that differences can go below zero and -1 can mark a pixel
// outside the image.
struct Rgba {
  int r, g, b, a;
};

// One window for the whole suite: contexts are slow to make under llvmpipe.
class RenderDisplay : public testing::Test {
 protected:
  // Creates the hidden window shared by the tests of this fixture. At 180 x 320 its aspect is
  // 0.5625. A failure is kept as text for SetUp to report, because no single test is running yet.
  static void SetUpTestSuite() {
    std::string error;
    WindowOptions options;
    options.width = 180;
    options.height = 320;
    options.hidden = true;
    options.vsync = false;
    // The raw static pointer takes ownership here and gives it up in TearDownTestSuite. Create
    // returns an empty pointer on failure.
    s_window = Window::Create(options, error).release();
    if (!s_window) s_error = error;
  }
  static void TearDownTestSuite() {
    delete s_window;
    s_window = nullptr;
  }

  // Gives each test a new scene with its own renderer attached to the shared window, a camera at z
  // = -10 looking along +Z, and simple sky and light values. Expected pixels in the tests are
  // worked out from these numbers.
  void SetUp() override {
    // Skips instead of failing where no GL window can be made, for example without a display. The
    // renderer pointer then stays null.
    if (!s_window) GTEST_SKIP() << "no GL window: " << s_error;
    renderer = &scene.GetOrAddSystem<Renderer>();
    ASSERT_TRUE(renderer->AttachContext(s_window->DrawableSize()));
    Node& cameraNode = scene.CreateNode("Camera");
    // The tag makes Camera::Main prefer this camera over an untagged one.
    cameraNode.SetTag("MainCamera");
    cameraNode.SetPosition({0.0f, 0.0f, -10.0f});
    camera = &cameraNode.AddComponent<Camera>();
    // At depth 10 half the view height is 10 * tan(20 degrees), about 3.6 units, and half the
    // width about 2.0. Test objects are placed inside that.
    camera->fieldOfView = 40.0f;
    Node& settingsNode = scene.CreateNode("Settings");
    settings = &settingsNode.AddComponent<RenderSettings>();
    settings->environment.skyTopColor = {0.0f, 0.0f, 0.5f};
    settings->environment.skyBottomColor = {0.5f, 0.5f, 0.5f};
    settings->environment.lightDirection = {0.0f, 0.0f, 1.0f};  // straight from the camera
    // Light 0.7 plus ambient 0.3 adds up to 1, so a face square to the light shows its material
    // colour unchanged.
    settings->environment.lightColor = {0.7f, 0.7f, 0.7f};
    settings->environment.ambientColor = {0.3f, 0.3f, 0.3f};
  }
  // Runs after a skipped SetUp too, hence the null check. Detaching while the window still exists
  // lets the renderer release its GL objects before the next test attaches another one to the same
  // context.
  void TearDown() override {
    if (renderer) renderer->DetachContext();
  }

  // Adds a named primitive as a root node. The scale comes on top of the primitive's own size, so
  // a box with scale 3 has its front face 1.5 in front of its centre.
  MeshRenderer& AddObject(const char* name, const char* primitive, glm::vec3 position,
                          std::shared_ptr<Material> m, glm::vec3 scale = glm::vec3(1.0f)) {
    Node& node = scene.CreateNode(name);
    node.SetPosition(position);
    node.SetLocalScale(scale);
    return node.AddComponent<MeshRenderer>(Mesh::Primitive(primitive), std::move(m));
  }

  // Steps the whole loop once, which draws the scene, and copies the result into the fixture for
  // the pixel helpers. Reading has to follow the step, before anything presents the window.
  void DrawFrame() {
    loop.Step(1.0f / 60.0f);
    ASSERT_TRUE(renderer->ReadPixels(pixels, size));
  }
  // Looks up one pixel of the last frame drawn. Rows run from the bottom, matching the camera's
  // screen coordinates, so a projected point can be used without flipping y.
  Rgba PixelAt(glm::vec2 p) const {
    const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
    EXPECT_TRUE(x >= 0 && y >= 0 && x < size.x && y < size.y) << "pixel " << x << "," << y << " off screen";
    // The EXPECT above records the failure but does not return, so this guard keeps the index
    // below inside the buffer.
    if (x < 0 || y < 0 || x >= size.x || y >= size.y) return {-1, -1, -1, -1};
    // Four bytes a pixel: in a 180 wide image, (2, 1) starts at byte (1 * 180 + 2) * 4 = 728. The
    // cast avoids int overflow in the product.
    const std::uint8_t* px = &pixels[(static_cast<std::size_t>(y) * size.x + x) * 4];
    return {px[0], px[1], px[2], px[3]};
  }
  // Projects with the camera as it is now, so it matches the last frame unless the camera or
  // target size has changed since. Depth is dropped: the pixel shows whatever is in front at that
  // spot, not necessarily the point asked for.
  Rgba PixelAtWorld(glm::vec3 world) const {
    const glm::vec3 s = camera->WorldToScreenPoint(world);
    return PixelAt({s.x, s.y});
  }

  // Static because the suite hooks run without a fixture object.
  static Window* s_window;
  static std::string s_error;
  Scene scene;
  // Declared after the scene it is built on, so it is also destroyed first.
  FrameLoop loop{scene};
  Renderer* renderer = nullptr;
  Camera* camera = nullptr;
  RenderSettings* settings = nullptr;
  std::vector<std::uint8_t> pixels;
  glm::ivec2 size{0};
};

Window* RenderDisplay::s_window = nullptr;
std::string RenderDisplay::s_error;

// Alpha is not compared, so the fourth value in the expected colours is just for completeness.
void ExpectNear(Rgba actual, Rgba expected, int tolerance, const char* what) {
  EXPECT_NEAR(actual.r, expected.r, tolerance) << what;
  EXPECT_NEAR(actual.g, expected.g, tolerance) << what;
  EXPECT_NEAR(actual.b, expected.b, tolerance) << what;
}

}  // namespace

TEST_F(RenderDisplay, ObjectsAppearWhereTheCameraProjectsThem) {
  AddObject("RedBox", "box", {-1.5f, 1.5f, 0.0f}, MakeMaterial({1.0f, 0.0f, 0.0f, 1.0f}));
  AddObject("BlueSphere", "sphere", {1.5f, 1.5f, 0.0f}, MakeMaterial({0.0f, 0.0f, 1.0f, 1.0f}),
            glm::vec3(1.5f));
  AddObject("GreenQuad", "quad", {0.0f, -2.0f, 0.0f},
            MakeMaterial({0.0f, 1.0f, 0.0f, 1.0f}, BlendMode::Opaque, false));
  DrawFrame();
  EXPECT_EQ(size, glm::ivec2(s_window->DrawableSize()));
  // Drawing passes the target size on to the camera; the pixel helpers depend on the two being
  // equal.
  EXPECT_EQ(camera->PixelSize(), size);
  // Light straight along the view: faces towards the camera get ambient + full diffuse.
  ExpectNear(PixelAtWorld({-1.5f, 1.5f, -0.5f}), {255, 0, 0, 255}, 12, "red box front face");
  // The sphere's radius is 0.5 * 1.5 = 0.75, so z = -0.75 is its nearest point, where the normal
  // faces the light.
  ExpectNear(PixelAtWorld({1.5f, 1.5f, -0.75f}), {0, 0, 255, 255}, 12, "blue sphere centre");
  ExpectNear(PixelAtWorld({0.0f, -2.0f, 0.0f}), {0, 255, 0, 255}, 2, "unlit green quad");
  // Sky gradient: grey at the bottom edge, dark blue at the top.
  ExpectNear(PixelAt({2.0f, 1.0f}), {128, 128, 128, 255}, 6, "sky bottom");
  ExpectNear(PixelAt({2.0f, size.y - 2.0f}), {0, 0, 128, 255}, 6, "sky top");
  // Between the objects: sky.
  const Rgba between = PixelAtWorld({0.0f, 1.5f, 0.0f});
  // The sky's red falls from 128 at the bottom to 0 at the top while blue stays at 128, so above
  // the middle red is low and blue leads.
  EXPECT_LT(between.r, 100);
  EXPECT_GT(between.b, between.r);
}

// A target the window's size is drawn straight into the window; any other size goes
// through an off-screen target. Both must show the same picture: objects in front, the sky
// only where nothing is, blending over both.
TEST_F(RenderDisplay, TheWindowAndAnOffScreenTargetShowTheSamePicture) {
  AddObject("Box", "box", {-1.0f, 0.0f, 0.0f}, MakeMaterial({1.0f, 0.0f, 0.0f, 1.0f}));
  // Two units wide around x = 0.25, the glass spans -0.75 to 1.25 and covers the right edge of the
  // box, which ends at -0.5. That gives one probe for each mix of surfaces.
  AddObject("Glass", "quad", {0.25f, 0.0f, -1.0f},
            MakeMaterial({0.0f, 1.0f, 0.0f, 0.5f}, BlendMode::Transparent, false), glm::vec3(2.0f));
  const glm::vec3 probes[] = {{-1.3f, 0.0f, -0.5f},   // box
                              {-0.65f, 0.0f, -1.0f},  // glass over the box
                              {1.0f, 0.0f, -1.0f},    // glass over the sky
                              {1.5f, -2.5f, 0.0f}};   // sky
  struct Shot {
    glm::ivec2 target;
    bool toWindow;
    std::vector<Rgba> colours;
  };
  const glm::ivec2 window = s_window->DrawableSize();
  // The second target is 20 pixels narrower and 40 shorter, so it cannot be drawn straight into
  // the window.
  std::vector<Shot> shots = {{window, true, {}}, {window - glm::ivec2(20, 40), false, {}}};
  for (Shot& shot : shots) {
    renderer->SetTargetSize(shot.target);
    EXPECT_EQ(renderer->DrawsToWindow(), shot.toWindow);
    DrawFrame();
    ASSERT_EQ(size, shot.target);
    // Probes are projected again for each shot, after drawing, because the camera's pixel size and
    // aspect follow the target. The same world point lands on another pixel in the smaller image.
    for (const glm::vec3& probe : probes) shot.colours.push_back(PixelAtWorld(probe));
  }
  // Puts the target back to the window's size now that both shots are taken.
  renderer->SetTargetSize(window);
  for (std::size_t i = 0; i < std::size(probes); ++i)
    ExpectNear(shots[1].colours[i], shots[0].colours[i], 2, "probe");
  EXPECT_GT(shots[0].colours[0].r, 200) << "the box";
  // Half of the unlit green is about 128, and the red below keeps about half of its 255, so both
  // limits sit a little under the expected values.
  EXPECT_GT(shots[0].colours[1].g, 100) << "glass over the box";
  EXPECT_GT(shots[0].colours[1].r, 90) << "glass over the box";
  // The sky's red is at most 128, which keeps this probe apart from the box.
  EXPECT_LT(shots[0].colours[3].r, 140) << "sky";
}

// An occluder changes no pixel, only what is rasterised: the sky is drawn where it leaves the
// screen (without a gap at its edges), and a large box partly behind it only around what
// shows of it. Counted with the driver's fragment statistics where it has them.
TEST_F(RenderDisplay, OccludersChangeNoPixelOnlyWhatIsRasterised) {
  // The wall covers the lower left of the screen; the backdrop far behind it fills the
  // right, the sky shows above both.
  MeshRenderer& wall = AddObject("Wall", "box", {-1.5f, -2.0f, 0.0f}, MakeMaterial({0.8f, 0.2f, 0.1f, 1.0f}),
                                 {5.0f, 6.0f, 1.0f});
  AddObject("Backdrop", "box", {15.0f, -10.0f, 40.0f}, MakeMaterial({0.1f, 0.6f, 0.2f, 1.0f}),
            {30.0f, 30.0f, 2.0f});
  const bool statistics = epoxy_has_gl_extension("GL_ARB_pipeline_statistics_query");
  GLuint query = 0;
  if (statistics) glGenQueries(1, &query);
  struct Shot {
    std::vector<std::uint8_t> pixels;
    GLuint64 invocations = 0;
    RenderStats stats;
  } shots[2];
  for (int occluding = 0; occluding < 2; ++occluding) {
    wall.occluder = occluding == 1;
    if (statistics) glBeginQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB, query);
    DrawFrame();
    if (statistics) {
      glEndQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB);
      glGetQueryObjectui64v(query, GL_QUERY_RESULT, &shots[occluding].invocations);
    }
    shots[occluding].pixels = pixels;
    shots[occluding].stats = renderer->Stats();
  }
  if (statistics) glDeleteQueries(1, &query);
  const RenderStats& occluded = shots[1].stats;
  EXPECT_EQ(shots[0].stats.skyShare, 1.0f);
  EXPECT_EQ(shots[0].stats.clipped, 0);
  EXPECT_GT(occluded.skyShare, 0.2f);
  EXPECT_LT(occluded.skyShare, 0.8f);
  EXPECT_EQ(occluded.clipped, 1) << "the backdrop is drawn only beside the wall";
  ASSERT_EQ(shots[0].pixels.size(), shots[1].pixels.size());
  int differing = 0, worst = 0;
  for (std::size_t i = 0; i < shots[0].pixels.size(); ++i) {
    const int d = std::abs(int(shots[0].pixels[i]) - int(shots[1].pixels[i]));
    differing += d > 1;
    worst = std::max(worst, d);
  }
  EXPECT_EQ(differing, 0) << "channels differing by more than 1 (the worst by " << worst << ")";
  // The picture holds all three: the wall, the backdrop, and the sky's gradient above them
  // (not the clear colour, the gradient's bottom).
  EXPECT_GT(PixelAtWorld({-1.0f, -1.0f, -0.5f}).r, 150) << "the wall";
  EXPECT_GT(PixelAt({size.x - 3.0f, size.y * 0.4f}).g, 100) << "the backdrop";
  const Rgba sky = PixelAt({size.x * 0.3f, size.y - 3.0f});
  EXPECT_GT(sky.b - sky.r, 100) << "the sky's top";
  if (!statistics) GTEST_SKIP() << "the driver counts no fragment invocations; the pixels matched";
  // Without the occluder every pixel is shaded at least for the sky, plus the wall and the
  // backdrop; with it, the sky and most of the backdrop are not rasterised behind the wall.
  const double pixelCount = double(size.x) * size.y;
  EXPECT_GT(double(shots[0].invocations), 1.5 * pixelCount);
  EXPECT_LT(double(shots[1].invocations), double(shots[0].invocations) - 0.5 * pixelCount);
}

// A picture smaller than the window, placed away from its corner (the portrait column of a
// wide window): copied there, the rest of the window black, the picture itself unchanged.
TEST_F(RenderDisplay, APictureShownAwayFromTheWindowsCornerHasBlackAroundIt) {
  AddObject("Box", "box", {0.0f, 0.0f, 0.0f}, MakeMaterial({1, 0, 0, 1}, BlendMode::Opaque, false),
            glm::vec3(40.0f, 40.0f, 1.0f));  // fills the view
  const glm::ivec2 window = s_window->DrawableSize();
  DrawFrame();  // red over the whole window first
  const glm::ivec2 picture = window / 2, origin = window / 4;
  renderer->SetTargetSize(picture, origin);
  EXPECT_FALSE(renderer->DrawsToWindow());
  DrawFrame();
  ASSERT_EQ(size, picture);
  EXPECT_GT(PixelAt(glm::vec2(picture) * 0.5f).r, 240) << "the picture";

  std::vector<std::uint8_t> shown(static_cast<std::size_t>(window.x) * window.y * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, window.x, window.y, GL_RGBA, GL_UNSIGNED_BYTE, shown.data());
  const auto red = [&](glm::ivec2 p) { return shown[(static_cast<std::size_t>(p.y) * window.x + p.x) * 4]; };
  EXPECT_GT(red(origin + picture / 2), 240) << "the picture, at its place";
  EXPECT_GT(red(origin), 240) << "its first pixel";
  EXPECT_GT(red(origin + picture - 1), 240) << "its last pixel";
  const glm::ivec2 around[] = {{0, 0}, origin - 1, {origin.x + picture.x, origin.y}, window - 1};
  for (const glm::ivec2& p : around) EXPECT_EQ(red(p), 0) << "around it, at " << p.x << "," << p.y;
  renderer->SetTargetSize(window);
  EXPECT_TRUE(renderer->DrawsToWindow()) << "back to filling the window";
}

// Below scale 1 the scene is drawn into a smaller target and stretched over the picture with
// linear filtering; the overlays come after, at the picture's full size. Whatever the scale
// and wherever the picture goes, what is read back is the picture's size, the scene's edges
// sit where they sat (only softer) and an overlay's stay hard.
TEST_F(RenderDisplay, ALowerRenderScaleSoftensTheSceneButNotTheOverlaysOrThePicturesSize) {
  // Red over the left half, blue behind: one hard vertical edge through the middle.
  AddObject("Blue", "box", {0.0f, 0.0f, 2.0f}, MakeMaterial({0, 0, 1, 1}, BlendMode::Opaque, false),
            glm::vec3(40.0f, 40.0f, 1.0f));
  AddObject("Red", "box", {-10.0f, 0.0f, 0.0f}, MakeMaterial({1, 0, 0, 1}, BlendMode::Opaque, false),
            glm::vec3(20.0f, 40.0f, 1.0f));
  const glm::ivec2 window = s_window->DrawableSize();
  struct Picture {
    const char* what;
    glm::ivec2 size, origin;
  };
  const Picture pictures[] = {{"the window", window, {0, 0}},
                              {"a picture off the window's corner", window - glm::ivec2(20, 40), {20, 40}}};
  for (const Picture& picture : pictures) {
    SCOPED_TRACE(picture.what);
    renderer->SetTargetSize(picture.size, picture.origin);
    // A white overlay strip across the middle row, from x = 40 to 60.
    const float y = picture.size.y * 0.5f;
    DrawList2D list;
    list.vertices = {{{40, y - 10}, {0, 0}, 0xFFFFFFFFu},
                     {{60, y - 10}, {1, 0}, 0xFFFFFFFFu},
                     {{60, y + 10}, {1, 1}, 0xFFFFFFFFu},
                     {{40, y + 10}, {0, 1}, 0xFFFFFFFFu}};
    list.indices = {0, 1, 2, 0, 2, 3};
    list.commands = {{0, 0, 6}};
    int edgeAtFullScale = -1;
    for (const float scale : {1.0f, 0.875f, 0.75f, 1.0f}) {
      SCOPED_TRACE("scale " + std::to_string(scale));
      renderer->SetRenderScale(scale);
      EXPECT_EQ(renderer->SceneSize(), glm::ivec2(glm::round(glm::vec2(picture.size) * scale)));
      renderer->SubmitOverlay(list);
      DrawFrame();
      ASSERT_EQ(size, picture.size) << "the picture is read at its own size";
      EXPECT_EQ(camera->PixelSize(), picture.size) << "the camera projects onto the picture";
      int mixed = 0, edge = -1;
      for (int x = 0; x < size.x; ++x) {
        const Rgba p = PixelAt(glm::vec2(x, y));
        if (x >= 40 && x < 60) continue;  // the overlay
        if (p.r > 5 && p.b > 5) ++mixed;
        if (edge < 0 && p.b > p.r) edge = x;
      }
      ASSERT_GT(edge, 60) << "red on the left, blue on the right";
      if (scale == 1.0f) {
        EXPECT_EQ(mixed, 0) << "a hard edge at full scale";
        if (edgeAtFullScale < 0) edgeAtFullScale = edge;
        EXPECT_EQ(edge, edgeAtFullScale);
      } else {
        EXPECT_GT(mixed, 0) << "the stretched scene is softer";
        EXPECT_NEAR(edge, edgeAtFullScale, 1) << "but in its place";
      }
      ExpectNear(PixelAt({39.0f, y}), {255, 0, 0, 255}, 0, "the scene beside the overlay, untouched by it");
      ExpectNear(PixelAt({40.0f, y}), {255, 255, 255, 255}, 0, "the overlay's first pixel, whole");
      ExpectNear(PixelAt({59.0f, y}), {255, 255, 255, 255}, 0, "its last pixel, whole");
      ExpectNear(PixelAt({60.0f, y}), {255, 0, 0, 255}, 0, "and the scene past it");
    }
  }
  renderer->SetTargetSize(window);
  EXPECT_TRUE(renderer->DrawsToWindow());
}

// The scene's target is made when the scale (or the picture's size) changes and dropped at
// scale 1: its memory shows in what the renderer holds.
TEST_F(RenderDisplay, TheScenesTargetFollowsTheScaleAndThePicturesSize) {
  AddObject("Box", "box", {0.0f, 0.0f, 0.0f}, MakeMaterial({1, 0, 0, 1}));
  DrawFrame();
  const std::size_t atFullScale = renderer->HeldGpuBytes();
  constexpr std::size_t kBytesPerPixel = 8;  // RGBA8 and a padded 24-bit depth
  const auto pixelsOf = [](glm::ivec2 s) {
    return static_cast<std::size_t>(s.x) * static_cast<std::size_t>(s.y);
  };

  renderer->SetRenderScale(0.75f);
  const glm::ivec2 window = s_window->DrawableSize();
  EXPECT_EQ(renderer->SceneSize(), glm::ivec2(glm::round(glm::vec2(window) * 0.75f)));
  DrawFrame();
  DrawFrame();
  EXPECT_EQ(renderer->HeldGpuBytes(), atFullScale + pixelsOf(renderer->SceneSize()) * kBytesPerPixel);
  EXPECT_TRUE(renderer->DrawsToWindow()) << "the picture itself still goes straight to the window";

  renderer->SetTargetSize(window / 2);  // the scale stays, the scene's target follows the picture
  EXPECT_EQ(renderer->SceneSize(), glm::ivec2(glm::round(glm::vec2(window / 2) * 0.75f)));
  DrawFrame();
  EXPECT_EQ(size, window / 2);

  // Out of range scales are clamped; a detach and attach keeps the scale.
  renderer->SetRenderScale(0.1f);
  EXPECT_FLOAT_EQ(renderer->RenderScale(), 0.75f);
  renderer->SetRenderScale(3.0f);
  EXPECT_FLOAT_EQ(renderer->RenderScale(), 1.0f);
  renderer->SetRenderScale(0.875f);
  renderer->DetachContext();
  ASSERT_TRUE(renderer->AttachContext(window));
  EXPECT_EQ(renderer->SceneSize(), glm::ivec2(glm::round(glm::vec2(window) * 0.875f)));
  DrawFrame();
  EXPECT_EQ(renderer->HeldGpuBytes(), atFullScale + pixelsOf(renderer->SceneSize()) * kBytesPerPixel);

  renderer->SetRenderScale(1.0f);
  DrawFrame();
  EXPECT_EQ(renderer->HeldGpuBytes(), atFullScale);
}

// Presenting leaves the window's back buffer undefined; a kept frame stays readable until
// the next frame is drawn.
TEST_F(RenderDisplay, AKeptFrameIsReadAfterTheWindowPresentedIt) {
  MeshRenderer& box = AddObject("Box", "box", {0.0f, 0.0f, 0.0f},
                                MakeMaterial({1, 0, 0, 1}, BlendMode::Opaque, false), glm::vec3(3.0f));
  DrawFrame();
  // A copy, because the next read writes into the same vector.
  const std::vector<std::uint8_t> drawn = pixels;
  // The frame must be kept before the swap; afterwards the back buffer can no longer be relied on.
  ASSERT_TRUE(renderer->KeepFrame());
  s_window->SwapBuffers();
  ASSERT_TRUE(renderer->ReadPixels(pixels, size));
  // Compared byte for byte, with no tolerance: the kept frame is a copy, not a second drawing.
  EXPECT_EQ(pixels, drawn);

  // Red turns to blue so that a stale kept frame would show at once in the blue channel.
  box.SetColor({0, 0, 1, 1});
  DrawFrame();
  EXPECT_GT(PixelAtWorld({0.0f, 0.0f, -1.5f}).b, 240) << "a new frame, not the kept one";
}

// Flat faces are lit once a vertex, everything else once a pixel: the same light either way.
// A stretched, turned object's faces turn differently from its axes: the light must follow
// the true face normals, on flat faces (the box) and curved ones (the sphere) alike.
TEST_F(RenderDisplay, StretchedObjectsAreLitByTheirTrueFaceNormals) {
  settings->environment.lightDirection = glm::normalize(glm::vec3(0.6f, -0.5f, 0.6f));
  const glm::vec4 color{0.9f, 0.7f, 0.5f, 1.0f};
  const glm::vec3 scale{2.5f, 0.8f, 1.6f};
  Node& boxNode = scene.CreateNode("Box");
  boxNode.SetPosition({-1.6f, 0.0f, 0.0f});
  boxNode.SetEulerAngles({20.0f, 35.0f, 10.0f});
  boxNode.SetLocalScale(scale * 0.5f);
  boxNode.AddComponent<MeshRenderer>(Mesh::Primitive("box"), MakeMaterial(color));
  MeshRenderer& sphere =
      AddObject("Sphere", "sphere", {1.4f, 0.0f, 0.0f}, MakeMaterial(color), glm::vec3(1.0f, 2.6f, 1.2f));
  sphere.GetNode().SetEulerAngles({0.0f, 0.0f, 40.0f});
  DrawFrame();

  const RenderEnvironment& env = settings->environment;
  auto expected = [&](glm::vec3 worldNormal) {
    const float diffuse = std::max(glm::dot(glm::normalize(worldNormal), -env.lightDirection), 0.0f);
    const glm::vec3 lit = glm::vec3(color) * (env.ambientColor + env.lightColor * diffuse) * 255.0f;
    return Rgba{static_cast<int>(lit.r), static_cast<int>(lit.g), static_cast<int>(lit.b), 255};
  };
  // The world normal of a surface point given in an object's own frame: the inverse
  // transpose of the object's frame applied to the local normal.
  auto check = [&](const Node& node, glm::vec3 point, glm::vec3 normal, const char* what) {
    const glm::mat4& model = node.LocalToWorld();
    const glm::vec3 world = model * glm::vec4(point, 1.0f);
    ExpectNear(PixelAtWorld(world), expected(glm::transpose(glm::inverse(glm::mat3(model))) * normal), 3,
               what);
  };
  // The box's three faces that look at the camera, one of each axis.
  const glm::vec3 eye = camera->GetNode().Position();
  for (int axis = 0; axis < 3; ++axis) {
    glm::vec3 normal(0.0f);
    normal[axis] = 1.0f;
    const glm::mat4& model = boxNode.LocalToWorld();
    const glm::vec3 centre = model * glm::vec4(normal * 0.5f, 1.0f);
    if (glm::dot(glm::transpose(glm::inverse(glm::mat3(model))) * normal, eye - centre) < 0.0f)
      normal = -normal;
    check(boxNode, normal * 0.5f, normal, "a face of the stretched box");
  }
  const glm::vec3 onSphere = glm::normalize(glm::vec3(-0.5f, 0.3f, -1.0f));
  check(sphere.GetNode(), onSphere * 0.5f, onSphere, "a point of the stretched sphere");
}

// Linked programs are kept in the cache folder and loaded by the next attach; a damaged,
// cut short or foreign file is linked again from source and written anew; a folder that
// cannot be made only costs the shortcut. The picture is the same every time.
TEST_F(RenderDisplay, LinkedProgramsComeBackFromTheCacheFolder) {
  char pattern[] = "/tmp/rappel-programs-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path root = pattern, folder = root / "shaders";
  // Each file's bytes, and when it was written: a file written again (even with the same
  // bytes) is renamed into place anew.
  using Files = std::map<std::filesystem::path, std::pair<std::string, std::filesystem::file_time_type>>;
  auto files = [&] {
    Files found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
      std::ifstream in(entry.path(), std::ios::binary);
      found[entry.path()] = {std::string(std::istreambuf_iterator<char>(in), {}), entry.last_write_time()};
    }
    return found;
  };
  auto contents = [](const Files& found) {
    std::map<std::filesystem::path, std::string> bytes;
    for (const auto& [path, file] : found) bytes[path] = file.first;
    return bytes;
  };
  AddObject("Box", "box", {0.0f, 0.0f, 0.0f}, MakeMaterial({0.9f, 0.3f, 0.2f, 1.0f}));
  auto drawn = [&](const std::filesystem::path& cache) {
    renderer->DetachContext();
    renderer->SetProgramCacheFolder(cache);
    EXPECT_TRUE(renderer->AttachContext(s_window->DrawableSize()));
    DrawFrame();
    return PixelAtWorld({0.0f, 0.0f, -0.5f});
  };
  const Rgba compiled = drawn({});
  EXPECT_GT(compiled.r, 150) << "the box, lit";

  ExpectNear(drawn(folder), compiled, 0, "linked from source, then kept");
  const Files kept = files();
  ASSERT_GE(kept.size(), 3u) << "the programs made at attach and the box's";
  ExpectNear(drawn(folder), compiled, 0, "loaded");
  EXPECT_EQ(files(), kept) << "loaded, so nothing was linked and written again";

  // Damage every file a different way: bytes of the binary changed, cut short, another key.
  int n = 0;
  for (const auto& [path, file] : kept) {
    std::string damaged = file.first;
    if (n % 3 == 0)
      for (std::size_t i = damaged.size() / 2; i < damaged.size(); i += 7) damaged[i] ^= 0x5A;
    else if (n % 3 == 1)
      damaged.resize(damaged.size() / 2);
    else
      damaged[24] ^= 1;  // inside the key: the driver's name
    std::ofstream(path, std::ios::binary | std::ios::trunc) << damaged;
    ++n;
  }
  ExpectNear(drawn(folder), compiled, 0, "damaged files linked again");
  const Files rewritten = files();
  EXPECT_EQ(contents(rewritten), contents(kept)) << "and written anew";
  ExpectNear(drawn(folder), compiled, 0, "loaded again");
  EXPECT_EQ(files(), rewritten);

  std::ofstream(root / "a-file") << "not a folder";
  ExpectNear(drawn(root / "a-file" / "shaders"), compiled, 0, "a folder that cannot be made");
  renderer->SetProgramCacheFolder({});
  std::filesystem::remove_all(root);
}

// A first frame warmed up on helper contexts (its programs built there, each kind of draw made
// once) is the frame drawn without: the same pixels, from the same programs, none built
// twice. Where helpers cannot start, the frame builds what they left; where every program
// comes from the cache folder, nothing is warmed.
TEST_F(RenderDisplay, AWarmedUpFirstFrameIsTheSameFrameWithEachProgramBuiltOnce) {
  settings->environment.fogMode = FogMode::Linear;
  settings->environment.fogStart = 12.0f;
  settings->environment.fogEnd = 40.0f;
  settings->environment.fogColor = {0.6f, 0.6f, 0.7f};
  AddObject("Near", "box", {-1.0f, 1.0f, 0.0f}, MakeMaterial({0.9f, 0.3f, 0.2f, 1.0f}));
  AddObject("NearUnlit", "sphere", {1.0f, 1.0f, 0.0f},
            MakeMaterial({0.2f, 0.8f, 0.2f, 1.0f}, BlendMode::Opaque, false));
  AddObject("Far", "box", {0.0f, -2.0f, 20.0f}, MakeMaterial({0.2f, 0.3f, 0.9f, 1.0f}), glm::vec3(4.0f));
  AddObject("Glass", "quad", {-1.0f, -1.0f, -1.0f},
            MakeMaterial({1.0f, 1.0f, 1.0f, 0.5f}, BlendMode::Transparent));
  AddObject("Glow", "quad", {1.0f, -1.0f, -1.0f},
            MakeMaterial({0.5f, 0.5f, 0.0f, 1.0f}, BlendMode::Additive));
  const std::uint8_t coverage[] = {255, 128, 64, 0};
  const TextureId glyphs = renderer->CreateTexture(2, 2, coverage, TextureFormat::Coverage8);
  DrawList2D list;
  for (const auto& [x, texture] : {std::pair{10.0f, TextureId(0)}, std::pair{40.0f, glyphs}}) {
    const auto first = static_cast<std::uint32_t>(list.vertices.size());
    list.vertices.insert(list.vertices.end(), {{{x, 10}, {0, 0}, 0xFF00FFFFu},
                                               {{x + 20, 10}, {1, 0}, 0xFF00FFFFu},
                                               {{x + 20, 30}, {1, 1}, 0xFF00FFFFu},
                                               {{x, 30}, {0, 1}, 0xFF00FFFFu}});
    list.commands.push_back({texture, static_cast<std::uint32_t>(list.indices.size()), 6});
    list.indices.insert(list.indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
  }
  auto firstFrame = [&](const std::filesystem::path& cache, bool warmUp) {
    renderer->DetachContext();
    renderer->SetProgramCacheFolder(cache);
    EXPECT_TRUE(renderer->AttachContext(s_window->DrawableSize()));
    // Four helpers whatever the machine: the default takes none on two CPUs.
    if (warmUp) renderer->WarmUpNextFrame(4);
    renderer->SubmitOverlay(list);
    DrawFrame();
    return pixels;
  };
  const std::vector<std::uint8_t> plain = firstFrame({}, false);
  const int made = renderer->ProgramsMade();
  ASSERT_GT(made, 3) << "the fixture needs programs beyond the three every device makes";

  struct Case {
    const char* name;
    bool helpersStart;
  };
  for (const Case& c :
       {Case{"helpers on contexts of their own", true}, Case{"no helper context can be made", false}}) {
    SCOPED_TRACE(c.name);
    int major = 0;
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, &major);
    if (!c.helpersStart) SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 9);
    const std::vector<std::uint8_t> warmed = firstFrame({}, true);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, major);
    EXPECT_TRUE(warmed == plain) << "the same picture";
    EXPECT_EQ(renderer->ProgramsMade(), made) << "each program built once, on whichever thread";
    const WarmUpStats& warmUp = renderer->LastWarmUp();
    if (c.helpersStart) {
      EXPECT_EQ(warmUp.helpersFailed, 0);
      // Unlit near; the lit boxes, near and far, one batch and so fogged; the sky; blended and
      // additive; white and coverage overlays.
      EXPECT_EQ(warmUp.draws, 7);
      EXPECT_EQ(warmUp.programsBuilt, made - 3) << "the frame built none of its own";
    } else {
      EXPECT_EQ(warmUp.draws, 0);
      EXPECT_EQ(warmUp.programsBuilt, 0);
      EXPECT_EQ(warmUp.helpersFailed, 4);
    }
  }

  char pattern[] = "/tmp/rappel-warm-up-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path cache = std::filesystem::path(pattern) / "shaders";
  firstFrame(cache, true);  // links them all and keeps them
  EXPECT_TRUE(firstFrame(cache, true) == plain) << "loaded from the cache folder";
  EXPECT_EQ(renderer->ProgramsMade(), made);
  EXPECT_EQ(renderer->LastWarmUp().draws, 0) << "every program seen before: nothing to warm";
  EXPECT_EQ(renderer->LastWarmUp().helpersFailed, 0);
  renderer->SetProgramCacheFolder({});
  std::filesystem::remove_all(pattern);
}

TEST_F(RenderDisplay, InactiveNodesAndDisabledRenderersAreNotDrawn) {
  MeshRenderer& hidden =
      AddObject("Hidden", "box", {-1.0f, 0.0f, 0.0f}, MakeMaterial({1, 0, 0, 1}, BlendMode::Opaque, false));
  MeshRenderer& disabled =
      AddObject("Disabled", "box", {1.0f, 0.0f, 0.0f}, MakeMaterial({1, 0, 0, 1}, BlendMode::Opaque, false));
  // Two separate ways to hide an object: the first switches off the whole node, the second just
  // its renderer.
  hidden.GetNode().SetActive(false);
  disabled.SetEnabled(false);
  DrawFrame();
  // The sky's red reaches at most 128 and the unlit boxes would give 255, so 140 tells them apart.
  EXPECT_LT(PixelAtWorld({-1.0f, 0.0f, -0.5f}).r, 140);
  EXPECT_LT(PixelAtWorld({1.0f, 0.0f, -0.5f}).r, 140);
  hidden.GetNode().SetActive(true);
  DrawFrame();
  // Switching the node on again must bring the object back on the next frame, with nothing
  // recreated.
  EXPECT_GT(PixelAtWorld({-1.0f, 0.0f, -0.5f}).r, 240);
}

TEST_F(RenderDisplay, TransparentQuadInFrontBlendsOverOpaque) {
  // The blue quad is 4 units wide and opaque, so it lies behind both probes and gives the blends a
  // known base.
  AddObject("Back", "quad", {0.0f, 0.0f, 2.0f}, MakeMaterial({0, 0, 1, 1}, BlendMode::Opaque, false),
            glm::vec3(4.0f));
  // Added before the nearer one: sorting, not creation order, must put it between.
  AddObject("MiddleRed", "quad", {0.0f, 0.0f, 1.0f},
            MakeMaterial({1, 0, 0, 0.5f}, BlendMode::Transparent, false), glm::vec3(2.0f));
  // Spans x = 0 to 1, which leaves the left probe at -0.7 with nothing but red over blue.
  AddObject("FrontGreen", "quad", {0.5f, 0.0f, 0.0f},
            MakeMaterial({0, 1, 0, 0.5f}, BlendMode::Transparent, false), glm::vec3(1.0f));
  // The order shows in the result. Drawn nearest first, the right probe would be red over green
  // over blue, (128, 64, 64), and not (64, 128, 64).
  DrawFrame();
  // Red over blue: (0.5, 0, 0.5).
  ExpectNear(PixelAtWorld({-0.7f, 0.0f, 1.0f}), {128, 0, 128, 255}, 4, "half red over blue");
  // Green over (red over blue): (0.25, 0.5, 0.25).
  ExpectNear(PixelAtWorld({0.5f, 0.0f, 0.0f}), {64, 128, 64, 255}, 4, "half green over half red over blue");
}

TEST_F(RenderDisplay, FadedOpaqueRendererBlendsAndAdditiveBrightens) {
  AddObject("Back", "quad", {0.0f, 0.0f, 2.0f}, MakeMaterial({0, 0, 1, 1}, BlendMode::Opaque, false),
            glm::vec3(4.0f));
  MeshRenderer& faded =
      AddObject("Faded", "quad", {-0.8f, 0.0f, 1.0f}, MakeMaterial({1, 0, 0, 1}, BlendMode::Opaque, false));
  // The material stays opaque with alpha 1. The renderer's override alone must move it to the
  // blended path: 0.25 * 255 = 64 red, and 0.75 * 255 = 191 of the blue remains.
  faded.SetAlpha(0.25f);
  AddObject("Glow", "quad", {0.8f, 0.0f, 1.0f}, MakeMaterial({1, 0, 0, 0.5f}, BlendMode::Additive, false));
  DrawFrame();
  ExpectNear(PixelAtWorld({-0.8f, 0.0f, 1.0f}), {64, 0, 191, 255}, 4, "quarter red over blue");
  // Additive light is scaled by its alpha, 0.5 * 255 = 128, and added. The blue behind is not
  // reduced, unlike in the faded case.
  ExpectNear(PixelAtWorld({0.8f, 0.0f, 1.0f}), {128, 0, 255, 255}, 4, "additive half red on blue");
}

TEST_F(RenderDisplay, OverlayDrawsOnTopWithBottomLeftOrigin) {
  // Six units wide, with its front face 7 from the camera, the box fills the view. Pixels without
  // overlay are therefore red, not sky.
  AddObject("Box", "box", {0.0f, 0.0f, 0.0f}, MakeMaterial({1, 0, 0, 1}), glm::vec3(6.0f));
  DrawList2D list;
  // A 20 x 10 white rectangle at pixels (5, 5)-(25, 15), tinted yellow.
  const std::uint32_t yellow = 0xFF00FFFFu;
  // The packed colour has red in its lowest byte: 0xFF00FFFF is red 255, green 255, blue 0, alpha
  // 255.
  list.vertices = {{{5, 5}, {0, 0}, yellow},
                   {{25, 5}, {1, 0}, yellow},
                   {{25, 15}, {1, 1}, yellow},
                   {{5, 15}, {0, 1}, yellow}};
  // Two triangles share the diagonal from corner 0 to corner 2.
  list.indices = {0, 1, 2, 0, 2, 3};
  // A command holds a texture, the first index and the index count. Texture 0 here leaves the
  // vertex colour to show by itself.
  list.commands = {{0, 0, 6}};
  // A textured square: a 2x1 texture, left texel cyan, right texel magenta, nearest enough
  // at its centres.
  const std::uint8_t texels[] = {0, 255, 255, 255, 255, 0, 255, 255};
  const TextureId texture = renderer->CreateTexture(2, 1, texels);
  list.vertices.insert(list.vertices.end(), {{{100, 200}, {0, 0}, 0xFFFFFFFFu},
                                             {{140, 200}, {1, 0}, 0xFFFFFFFFu},
                                             {{140, 220}, {1, 1}, 0xFFFFFFFFu},
                                             {{100, 220}, {0, 1}, 0xFFFFFFFFu}});
  // Indices count from the start of the shared vertex list, so the second square's corners are 4
  // to 7.
  list.indices.insert(list.indices.end(), {4, 5, 6, 4, 6, 7});
  // Its indices begin after the first rectangle's six.
  list.commands.push_back({texture, 6, 6});
  // Must come before the step that draws the frame. A submitted list lasts for one frame, as the
  // end of this test checks.
  renderer->SubmitOverlay(list);
  DrawFrame();
  ExpectNear(PixelAt({15, 10}), {255, 255, 0, 255}, 2, "overlay rectangle near the bottom-left");
  // Ten pixels from the top instead of the bottom: an overlay with y flipped would put yellow
  // here, and its green would fail the next check.
  EXPECT_GT(PixelAt({15, size.y - 10.0f}).r, 150) << "the top-left is the scene, not the overlay";
  // Three pixels in from the edge of a 40 pixel square is well inside the left texel. The wide
  // tolerance allows for some filtering towards the other one.
  ExpectNear(PixelAt({103, 210}), {0, 255, 255, 255}, 40, "left texel");
  ExpectNear(PixelAt({137, 210}), {255, 0, 255, 255}, 40, "right texel");
  // The list was for that frame only.
  DrawFrame();
  // The box is pure red, so any full green left here would come from the old overlay.
  EXPECT_NE(PixelAt({15, 10}).g, 255);
}

// A coverage texture is drawn as white at its alpha, times the vertex colour; it keeps its
// pixels (sub-rectangle updates included) across a lost context and one made headless is
// uploaded when a context comes.
TEST_F(RenderDisplay, CoverageTexturesDrawWhiteAtTheirAlphaAndSurviveAContextLoss) {
  constexpr int kScale = 3;  // each texel a 3x3 block: its middle pixel samples the texel's centre
  const glm::vec2 origin{20, 40};
  const std::uint8_t coverage[] = {0, 64, 128, 255, 32, 96, 160, 224};  // 4 x 2, bottom row first
  const TextureId texture = renderer->CreateTexture(4, 2, coverage, TextureFormat::Coverage8);
  const std::uint8_t patch[] = {200, 10};
  ASSERT_TRUE(renderer->UpdateTexture(texture, 1, 1, 2, 1, patch));
  const std::uint8_t expected[] = {0, 64, 128, 255, 32, 200, 10, 224};

  DrawList2D list;
  auto addQuad = [&list](glm::vec2 min, glm::vec2 max, std::uint32_t color, TextureId id) {
    const auto first = static_cast<std::uint32_t>(list.vertices.size());
    list.vertices.insert(list.vertices.end(), {{min, {0, 0}, color},
                                               {{max.x, min.y}, {1, 0}, color},
                                               {max, {1, 1}, color},
                                               {{min.x, max.y}, {0, 1}, color}});
    const auto index = static_cast<std::uint32_t>(list.indices.size());
    list.indices.insert(list.indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
    list.commands.push_back({id, index, 6});
  };
  const std::uint32_t black = 0xFF000000u, yellow = 0xFF00FFFFu, white = 0xFFFFFFFFu;
  const std::uint8_t cyan[] = {0, 255, 255, 255};
  auto drawAndCheck = [&](const char* when) {
    SCOPED_TRACE(when);
    list.Clear();
    addQuad(origin, origin + glm::vec2(4, 2) * float(kScale), black, 0);
    addQuad(origin, origin + glm::vec2(4, 2) * float(kScale), yellow, texture);
    // An RGBA texture after it draws its own colours again.
    addQuad({100, 40}, {110, 50}, white, renderer->CreateTexture(1, 1, cyan));
    renderer->SubmitOverlay(list);
    DrawFrame();
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 4; ++x) {
        const int value = expected[y * 4 + x];
        const Rgba pixel = PixelAt(origin + glm::vec2(x * kScale + 1, y * kScale + 1));
        ExpectNear(pixel, {value, value, 0, 255}, 1, "yellow at the texel's coverage over black");
      }
    ExpectNear(PixelAt({105, 45}), {0, 255, 255, 255}, 1, "RGBA texel after a coverage one");
  };
  drawAndCheck("first context");
  renderer->DetachContext();
  ASSERT_TRUE(renderer->AttachContext(s_window->DrawableSize()));
  drawAndCheck("after the context was lost and attached again");

  // Made while headless: kept until the next context, then uploaded.
  renderer->DetachContext();
  const std::uint8_t full[] = {255, 255, 255, 255, 255, 255, 255, 255};
  const TextureId later = renderer->CreateTexture(4, 2, full, TextureFormat::Coverage8);
  ASSERT_TRUE(renderer->AttachContext(s_window->DrawableSize()));
  list.Clear();
  addQuad(origin, origin + glm::vec2(4, 2) * float(kScale), black, 0);
  addQuad(origin, origin + glm::vec2(4, 2) * float(kScale), white, later);
  renderer->SubmitOverlay(list);
  DrawFrame();
  ExpectNear(PixelAt(origin + glm::vec2(1, 1)), {255, 255, 255, 255}, 1, "made headless, uploaded on attach");
}

TEST_F(RenderDisplay, ParticlesAndLinesAreDrawn) {
  Node& emitter = scene.CreateNode("Emitter");
  emitter.SetPosition({0.0f, 1.0f, 0.0f});
  auto& particles = emitter.AddComponent<ParticleSystem>();
  // Without speed the particle stays at its emitter, so the node's position can be used as the
  // probe.
  particles.startSpeed = {0.0f, 0.0f};
  particles.startSize = {1.5f, 1.5f};
  particles.startLifetime = {5.0f, 5.0f};
  particles.bursts = {{0.0f, 1}};
  particles.SetStartColor({1.0f, 1.0f, 0.0f, 1.0f});
  // Puts the clock at 0 before Play, so the burst at time 0, added after the component was
  // created, is still ahead.
  particles.SetTime(0.0f);
  particles.Play();
  // Mesh particles: one white unlit cube.
  Node& coins = scene.CreateNode("Coins");
  coins.SetPosition({1.5f, -1.0f, 0.0f});
  auto& meshParticles = coins.AddComponent<ParticleSystem>();
  meshParticles.renderMode = ParticleRenderMode::Mesh;
  meshParticles.SetMesh(Mesh::Primitive("box"));
  meshParticles.SetSharedMaterial(MakeMaterial({1, 1, 1, 1}, BlendMode::Opaque, false));
  meshParticles.startSpeed = {0.0f, 0.0f};
  meshParticles.startSize = {0.8f, 0.8f};
  meshParticles.startLifetime = {5.0f, 5.0f};
  meshParticles.bursts = {{0.0f, 1}};
  // The material is white, so the cyan seen below can come only from the particle's start colour.
  meshParticles.SetStartColor({0.0f, 1.0f, 1.0f, 1.0f});
  // A thick unlit magenta tube across the lower left.
  auto& rope = scene.CreateNode("Rope").AddComponent<LineRenderer>();
  rope.SetSharedMaterial(MakeMaterial({1, 0, 1, 1}, BlendMode::Opaque, false));
  // Width 0.4 means radius 0.2, which is why the probe for the tube sits at z = -0.2 on its near
  // side.
  rope.SetWidth(0.4f, 0.4f);
  // The probe below uses the middle point, so the joint between the two segments has to be drawn
  // as well.
  const glm::vec3 points[] = {{-2.0f, -2.0f, 0.0f}, {-1.0f, -3.0f, 0.0f}, {0.0f, -2.5f, 0.0f}};
  rope.SetPositions(points);
  DrawFrame();
  // Confirms the particle exists first, so a wrong pixel afterwards points at drawing and not at
  // emission.
  ASSERT_EQ(particles.ParticleCount(), 1u);
  ExpectNear(PixelAtWorld({0.0f, 1.0f, 0.0f}), {255, 255, 0, 255}, 6, "billboard particle centre");
  // A size of 0.8 puts the cube's front face 0.4 in front of its centre.
  ExpectNear(PixelAtWorld({1.5f, -1.0f, -0.4f}), {0, 255, 255, 255}, 4, "mesh particle, start colour");
  ExpectNear(PixelAtWorld({-1.0f, -3.0f, -0.2f}), {255, 0, 255, 255}, 4, "tube line");
}

// What shares a draw: billboard systems of one look back to front, and transparent
// neighbours of one mesh and key, each still where it belongs on screen.
TEST_F(RenderDisplay, BillboardsOfOneLookAndTransparentNeighboursShareDraws) {
  auto sparkle = MakeMaterial({1, 1, 0, 1}, BlendMode::Additive, false);
  auto smoke = MakeMaterial({1, 1, 1, 1}, BlendMode::Transparent, false);
  const auto addSystem = [&](glm::vec3 at, std::shared_ptr<Material> material) {
    Node& node = scene.CreateNode("Emitter");
    node.SetPosition(at);
    auto& system = node.AddComponent<ParticleSystem>();
    system.startSpeed = {0.0f, 0.0f};
    system.startSize = {1.0f, 1.0f};
    system.startLifetime = {5.0f, 5.0f};
    system.bursts = {{0.0f, 1}};
    system.SetSharedMaterial(std::move(material));
    system.SetTime(0.0f);
    system.Play();
  };
  addSystem({-1.5f, 2.5f, 2.0f}, sparkle);  // the farthest two, one draw
  addSystem({1.5f, 2.5f, 1.0f}, sparkle);
  addSystem({0.0f, -3.0f, 0.0f}, smoke);  // nearest, a look of its own
  // Three faint additive quads across the middle: one instanced draw.
  auto glow = MakeMaterial({0, 0.5f, 0, 1}, BlendMode::Additive, false);
  for (float x : {-1.5f, 0.0f, 1.5f}) AddObject("Glow", "quad", {x, 0.0f, 0.0f}, glow);
  DrawFrame();
  EXPECT_EQ(renderer->Stats().particleBatches, 2);
  EXPECT_EQ(renderer->Stats().transparentBatches, 1);
  // One draw of the three quads, two of particles (the sky's is not among the counted).
  EXPECT_EQ(renderer->Stats().drawCalls, 3);
  EXPECT_EQ(renderer->Stats().triangles, 6);
  for (float x : {-1.5f, 1.5f}) {
    const Rgba sprite = PixelAtWorld({x, 2.5f, 1.0f});
    EXPECT_GT(sprite.r, 200) << "each sparkle of the shared draw at its own place";
    EXPECT_GT(sprite.g, 200);
  }
  EXPECT_GT(PixelAtWorld({0.0f, -3.0f, 0.0f}).b, 200) << "the white smoke";
  for (float x : {-1.5f, 0.0f, 1.5f})
    EXPECT_GT(PixelAtWorld({x, 0.0f, 0.0f}).g, PixelAtWorld({x, 1.2f, 0.0f}).g + 60) << "each glowing quad";
}

// Destroys the window, and the GL context with it, while the scene's renderer still holds GL
// objects. The renderer must notice and skip its GL calls when the scene goes. Uses its own
// window, since the shared one has to survive for other tests.
TEST(RenderDisplayTeardown, ASceneOutlivingItsWindowDoesNotCallIntoTheDeadContext) {
  WindowOptions options;
  options.width = 64;
  options.height = 64;
  options.hidden = true;
  std::string error;
  auto window = Window::Create(options, error);
  if (!window) GTEST_SKIP() << error;
  // Held by pointer so the test can choose when it dies; as a plain local it could not be ended on
  // the line that needs it.
  auto scene = std::make_unique<Scene>();
  FrameLoop loop(*scene);
  Renderer& renderer = scene->GetOrAddSystem<Renderer>();
  ASSERT_TRUE(renderer.AttachContext(window->DrawableSize()));
  const std::uint8_t white[4] = {255, 255, 255, 255};
  // Gives the renderer a texture to release, besides whatever the frame below creates.
  renderer.CreateTexture(1, 1, white);
  scene->CreateNode("Camera").AddComponent<Camera>();
  loop.Step(1.0f / 60.0f);
  // Window first, then scene: this is the reverse of the usual order and the whole point of the
  // test. DetachContext is deliberately not called.
  window.reset();
  scene.reset();
  // There is no value to compare; getting here without a crash is the result.
  SUCCEED();
}

TEST_F(RenderDisplay, ScreenshotWritesAPng) {
  AddObject("RedBox", "box", {-1.5f, 1.5f, 0.0f}, MakeMaterial({0.9f, 0.15f, 0.1f, 1.0f}));
  AddObject("BlueSphere", "sphere", {1.5f, 1.5f, 0.0f}, MakeMaterial({0.15f, 0.3f, 0.9f, 1.0f}),
            glm::vec3(1.5f));
  AddObject("GreenQuad", "quad", {0.0f, -2.0f, 0.0f},
            MakeMaterial({0.2f, 0.8f, 0.3f, 1.0f}, BlendMode::Opaque, false));
  // The other primitives in a row, and a rope hanging between the two top objects.
  const char* row[] = {"cylinder", "capsule", "cone", "roundedBox"};
  // Four objects one unit apart from x = -1.5. The capsule is twice as tall as the others, so it
  // is scaled to 0.45, which makes it 0.9 tall beside their 0.7.
  for (int i = 0; i < 4; ++i)
    AddObject(row[i], row[i], {-1.5f + i, -0.3f, 0.0f}, MakeMaterial({0.9f, 0.75f, 0.2f, 1.0f}),
              glm::vec3(i == 1 ? 0.45f : 0.7f));
  auto& rope = scene.CreateNode("Rope").AddComponent<LineRenderer>();
  rope.SetSharedMaterial(MakeMaterial({0.45f, 0.3f, 0.15f, 1.0f}));
  rope.SetWidth(0.08f, 0.08f);
  std::vector<glm::vec3> points;
  // Seventeen points from x = -1 to 1. Half a sine wave pulls the middle down: the ends are at y =
  // 1.9 and the lowest point, at t = 0.5, is at 0.7.
  for (int i = 0; i <= 16; ++i) {
    const float t = i / 16.0f;
    points.push_back({-1.0f + 2.0f * t, 1.9f - 1.2f * std::sin(t * 3.14159f), -0.5f});
  }
  rope.SetPositions(points);
  settings->environment.lightDirection = {0.4f, -0.6f, 0.7f};
  settings->environment.skyTopColor = {0.3f, 0.5f, 0.85f};
  settings->environment.skyBottomColor = {0.85f, 0.9f, 0.97f};
  DrawFrame();
  const auto path = std::filesystem::temp_directory_path() / "rappel_render_display.png";
  // Removes a picture left by an earlier run, so the existence check proves that this run wrote
  // it. Removing a missing file is not an error.
  std::filesystem::remove(path);
  ASSERT_TRUE(renderer->SaveScreenshot(path.string()));
  ASSERT_TRUE(std::filesystem::exists(path));
  // A rough floor that rules out an empty or header-only file; the picture's content is not
  // checked.
  EXPECT_GT(std::filesystem::file_size(path), 100u);
  // A folder that does not exist: an error, not a crash.
  LogCapture log;
  EXPECT_FALSE(renderer->SaveScreenshot("/nonexistent-folder/x.png"));
  // The log has to name the path, so a caller who sees just false can still find the reason.
  EXPECT_TRUE(log.Contains(LogLevel::Error, "/nonexistent-folder/x.png"));
}

// Repeats the drawing on an OpenGL ES context, where shader rules are stricter than on desktop GL.
// It first draws one box and reads a pixel, then renders the combinations of blend mode, lighting
// and fog and looks for logged errors.
TEST(RenderDisplayGles, ShadersCompileAsGlslEs300AndDraw) {
  WindowOptions options;
  options.width = 64;
  options.height = 64;
  options.hidden = true;
  // Asks for ES; the check after creation makes sure the test does not pass on a desktop context
  // by mistake.
  options.gles = true;
  std::string error;
  auto window = Window::Create(options, error);
  if (!window) GTEST_SKIP() << error;
  ASSERT_TRUE(window->IsGles());
  Scene scene;
  FrameLoop loop(scene);
  Renderer& renderer = scene.GetOrAddSystem<Renderer>();
  // Starts capturing before the context is attached, so a shader error raised there can be printed
  // with the failure.
  LogCapture log;
  ASSERT_TRUE(renderer.AttachContext(window->DrawableSize()))
      << (log.Entries().empty() ? "" : log.Entries()[0].message);
  Node& cameraNode = scene.CreateNode("Camera");
  cameraNode.SetPosition({0.0f, 0.0f, -5.0f});
  cameraNode.AddComponent<Camera>();
  auto material = std::make_shared<Material>();
  material->color = {1.0f, 0.0f, 0.0f, 1.0f};
  // Unlit, so the centre pixel must be exactly the material's red with no tolerance for light.
  material->lit = false;
  scene.CreateNode("Box").AddComponent<MeshRenderer>(Mesh::Primitive("box"), material);
  loop.Step(1.0f / 60.0f);
  std::vector<std::uint8_t> pixels;
  glm::ivec2 size;
  ASSERT_TRUE(renderer.ReadPixels(pixels, size));
  // Steps to the middle row, then the middle column, at four bytes a pixel. The box is at the
  // origin straight ahead of the camera, so it covers this pixel.
  const std::uint8_t* centre = &pixels[(static_cast<std::size_t>(size.y / 2) * size.x + size.x / 2) * 4];
  EXPECT_EQ(centre[0], 255);
  EXPECT_EQ(centre[1], 0);
  // Frees the first renderer's GL objects before a second renderer attaches to the same window.
  renderer.DetachContext();
  {
    // Every kind of surface under every fog builds its own program: all must be ES-valid.
    Scene variants;
    FrameLoop variantLoop(variants);
    Renderer& variantRenderer = variants.GetOrAddSystem<Renderer>();
    ASSERT_TRUE(variantRenderer.AttachContext(window->DrawableSize()));
    variants.CreateNode("Camera").AddComponent<Camera>().GetNode().SetPosition({0.0f, 0.0f, -5.0f});
    RenderSettings& fog = variants.CreateNode("Fog").AddComponent<RenderSettings>();
    // Three blend modes with light on and off make six surfaces. They overlap at the origin, which
    // does not matter because no pixels are read here.
    for (BlendMode mode : {BlendMode::Opaque, BlendMode::Transparent, BlendMode::Additive})
      for (bool lit : {true, false}) {
        auto m = std::make_shared<Material>();
        m->mode = mode;
        m->lit = lit;
        variants.CreateNode("Surface").AddComponent<MeshRenderer>(Mesh::Primitive("sphere"), m);
      }
    // And particles, whose program is made when they are first drawn.
    auto& sparks = variants.CreateNode("Sparks").AddComponent<ParticleSystem>();
    sparks.startSpeed = {0.0f, 0.0f};
    // Emits directly, so there are live particles in the first frame without waiting for a burst
    // or rate.
    sparks.Emit(3);
    // One frame for each fog mode, so the surfaces are drawn again under a different fog each
    // time.
    for (FogMode mode : {FogMode::None, FogMode::Linear, FogMode::Exponential}) {
      fog.environment.fogMode = mode;
      // Fog from distance 0 keeps the objects from lying wholly in front of it, where the fog
      // arithmetic would be skipped and its shader code left unbuilt.
      fog.environment.fogStart = 0.0f;
      variantLoop.Step(1.0f / 60.0f);
    }
    // Covers the messages since the capture began, including those from the first renderer.
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << (log.Entries().empty() ? "" : log.Entries()[0].message);
    // Seven or more calls in the last frame means more than the six surfaces. Without this, an
    // empty scene would also log no errors.
    EXPECT_GT(variantRenderer.Stats().drawCalls, 6) << "the surfaces and the particles were drawn";
    variantRenderer.DetachContext();
  }
}

TEST_F(RenderDisplay, FogFadesDistantObjectsToTheFogColour) {
  settings->environment.fogMode = FogMode::Linear;
  // White fog over black boxes turns the red channel into a direct reading of the fog amount.
  settings->environment.fogColor = {1.0f, 1.0f, 1.0f};
  settings->environment.fogStart = 5.0f;
  settings->environment.fogEnd = 45.0f;
  // Unlit black boxes: the fog alone decides their colour.
  AddObject("Near", "box", {0.2f, 0.5f, -7.0f}, MakeMaterial({0, 0, 0, 1}, BlendMode::Opaque, false),
            glm::vec3(0.3f));
  AddObject("Far", "box", {0.0f, -3.0f, 25.0f}, MakeMaterial({0, 0, 0, 1}, BlendMode::Opaque, false),
            glm::vec3(8.0f));
  DrawFrame();
  EXPECT_LT(PixelAtWorld({0.2f, 0.5f, -7.15f}).r, 10) << "3 units away: before the fog starts";
  // The far box's front face, part way into the fog range.
  const glm::vec3 face(0.0f, -3.0f, 21.0f);
  // Fog goes by straight distance from the camera, not by depth: 3 down and 31 ahead gives about
  // 31.14.
  const float d = glm::distance(face, glm::vec3(0.0f, 0.0f, -10.0f));
  // Linear fog: (31.14 - 5) / 40 is about 0.65, so red is about 166.
  EXPECT_NEAR(PixelAtWorld(face).r, static_cast<int>(255.0f * (d - 5.0f) / 40.0f), 8);
  settings->environment.fogMode = FogMode::Exponential;
  settings->environment.fogDensity = 0.05f;
  DrawFrame();
  // Exponential fog: 1 - exp(-0.05 * 31.14) is about 0.79, so red is about 201. Start and end
  // still hold the linear values and play no part in this formula.
  EXPECT_NEAR(PixelAtWorld(face).r, static_cast<int>(255.0f * (1.0f - std::exp(-0.05f * d))), 8);
}

// Objects wholly nearer than the fog's start skip the fog arithmetic; one that reaches
// into the fog must still be fogged where it does, and additive light fades to nothing.
TEST_F(RenderDisplay, FogStartsWithinAnObjectThatReachesIntoIt) {
  settings->environment.fogMode = FogMode::Linear;
  settings->environment.fogColor = {1.0f, 1.0f, 1.0f};
  settings->environment.fogStart = 5.0f;
  // A range just one unit deep makes the fog amount equal to distance minus 5, and steep enough to
  // show over a few tenths of a unit.
  settings->environment.fogEnd = 6.0f;
  // Its middle 4.9 units away; the corners of the screen show it 5.3 away.
  AddObject("Wall", "quad", {0.0f, 0.0f, -5.1f}, MakeMaterial({0, 0, 0, 1}, BlendMode::Opaque, false),
            glm::vec3(6.0f));
  DrawFrame();
  const glm::vec3 eye(0.0f, 0.0f, -10.0f);
  EXPECT_LT(PixelAtWorld({0.0f, 0.0f, -5.1f}).r, 4) << "clear air in the middle";
  // Opposite corners, so fog measured from one side or from the object's centre would fail at one
  // of them.
  for (const glm::vec3 point : {glm::vec3(0.9f, 1.7f, -5.1f), glm::vec3(-0.9f, -1.7f, -5.1f)}) {
    const float d = glm::distance(point, eye);
    // The distance is sqrt(0.9^2 + 1.7^2 + 4.9^2), about 5.26, so red is about 67.
    EXPECT_NEAR(PixelAtWorld(point).r, static_cast<int>(255.0f * (d - 5.0f)), 8) << "fog at " << d;
  }

  // Widens the range to 9 units so the middle of the wall is in fog as well.
  settings->environment.fogStart = 1.0f;
  settings->environment.fogEnd = 10.0f;
  // Sits 0.05 in front of the wall, so its own fog amount differs slightly from the wall's.
  AddObject("Glow", "quad", {0.0f, 0.0f, -5.15f}, MakeMaterial({0.5f, 0, 0, 1}, BlendMode::Additive, false));
  DrawFrame();
  // Half red added at the fog's strength there, over the fogged black wall.
  const Rgba glow = PixelAtWorld({0.0f, 0.0f, -5.15f});
  // Green comes from the fogged wall alone: 1 - 5.1 / 9 is about 0.43, or 110.
  EXPECT_NEAR(glow.g, static_cast<int>(255.0f * (1.0f - (10.0f - 4.9f) / 9.0f)), 6) << "the wall behind";
  // White fog raises red and green equally, so their difference isolates the glow: 127.5 * 5.15 /
  // 9, about 73. Blending towards the fog colour instead would also have raised green.
  EXPECT_NEAR(glow.r - glow.g, static_cast<int>(127.5f * (10.0f - 4.85f) / 9.0f), 6) << "additive, faded";
}

TEST_F(RenderDisplay, WindowEventsSetQuitPauseAndResize) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.windowID = SDL_GetWindowID(s_window->Handle());
  // Each way of going away and of coming back; a browser tab out of sight sends hidden and
  // shown, both read in the first frame after its return.
  struct Away {
    Uint32 type;
    Uint8 leave, back;
  };
  const Away aways[] = {
      {SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED},
      {SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED},
      {SDL_WINDOWEVENT, SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN},
      {SDL_APP_WILLENTERBACKGROUND, 0, 0},
  };
  s_window->TakeResumed();
  for (const Away& away : aways) {
    SCOPED_TRACE(testing::Message() << "event " << away.type << "/" << int(away.leave));
    SDL_Event leave = event, back = event;
    leave.type = back.type = away.type;
    leave.window.event = away.leave;
    back.window.event = away.back;
    if (away.type == SDL_APP_WILLENTERBACKGROUND) back.type = SDL_APP_DIDENTERFOREGROUND;
    s_window->HandleEvent(leave);
    EXPECT_TRUE(s_window->IsPaused());
    EXPECT_FALSE(s_window->TakeResumed()) << "still away";
    s_window->HandleEvent(back);
    EXPECT_FALSE(s_window->IsPaused());
    EXPECT_TRUE(s_window->TakeResumed());
    EXPECT_FALSE(s_window->TakeResumed()) << "reported once";
    s_window->HandleEvent(back);
    EXPECT_FALSE(s_window->TakeResumed()) << "shown again without a pause is no return";
  }
  s_window->TakeResized();
  event.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  s_window->HandleEvent(event);
  EXPECT_TRUE(s_window->TakeResized());
  EXPECT_FALSE(s_window->TakeResized()) << "reported once";
  // Events pushed into SDL's queue reach the caller's callback too.
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  int seen = 0;
  s_window->PollEvents([&](const SDL_Event& e) { seen += e.type == SDL_QUIT; });
  EXPECT_EQ(seen, 1);
  EXPECT_TRUE(s_window->QuitRequested());
}

TEST_F(RenderDisplay, SteadyFramesAllocateNothingInOurCode) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the allocation counter is compiled out under ASan";
#else
  for (int i = 0; i < 20; ++i)
    AddObject(
        "Box", i % 2 ? "box" : "sphere", {i * 0.2f - 2.0f, 0.0f, 0.0f},
        MakeMaterial({1, 0, 0, i % 5 ? 1.0f : 0.5f}, i % 5 ? BlendMode::Opaque : BlendMode::Transparent));
  auto& rope = scene.CreateNode("Rope").AddComponent<LineRenderer>();
  const glm::vec3 points[] = {{0, 2, 0}, {0, 0, 0}, {1, -2, 0}};
  rope.SetPositions(points);
  auto& sparks = scene.CreateNode("Sparks").AddComponent<ParticleSystem>();
  sparks.loop = true;
  sparks.rateOverTime = 50.0f;
  DrawList2D list;
  list.vertices = {
      {{5, 5}, {0, 0}, 0xFFFFFFFFu}, {{25, 5}, {1, 0}, 0xFFFFFFFFu}, {{25, 15}, {1, 1}, 0xFFFFFFFFu}};
  list.indices = {0, 1, 2};
  list.commands = {{0, 0, 3}};
  // An occluder and a large box partly behind it: the sky's rectangles and the narrowed box
  // are worked out every frame too.
  AddObject("Wall", "box", {-1.5f, 0.0f, 1.0f}, MakeMaterial({0, 1, 0, 1}), {3.0f, 10.0f, 0.5f}).occluder =
      true;
  AddObject("Backdrop", "box", {0.0f, 0.0f, 20.0f}, MakeMaterial({0, 0, 1, 1}), {20.0f, 20.0f, 1.0f});
  // At full scale and with the scene stretched from its own smaller target.
  for (const float scale : {1.0f, 0.75f}) {
    renderer->SetRenderScale(scale);
    // Warm up past the particles' first lifetime, so every buffer has reached its size.
    for (int i = 0; i < 90; ++i) {
      renderer->SubmitOverlay(list);
      loop.Step(1.0f / 60.0f);
    }
    // Counts the GL driver's own allocations too (llvmpipe runs in this thread).
    ::Test::AllocationCounter counter;
    for (int i = 0; i < 30; ++i) {
      renderer->SubmitOverlay(list);
      loop.Step(1.0f / 60.0f);
    }
    EXPECT_EQ(counter.Count(), 0u) << "at scale " << scale;
    EXPECT_EQ(renderer->Stats().clipped, 1);
    EXPECT_LT(renderer->Stats().skyShare, 1.0f);
  }
#endif
}
