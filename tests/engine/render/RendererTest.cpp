// The renderer without a display: it must cost nothing and touch no GL, and its CPU half
// (culling, batching, sorting) must make the right decisions.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/loop/FrameLoop.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleManager.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "support/AllocationCounter.h"

using namespace Engine;

namespace {

// The camera every scene of these tests looks through: 10 units in front of the origin.
Camera& AddCamera(Scene& scene) {
  Node& n = scene.CreateNode("Camera");
  n.SetPosition({0.0f, 0.0f, -10.0f});
  return n.AddComponent<Camera>();
}

// A scene of its own for each case of a table.
struct CaseScene {
  Scene scene;
  Renderer& renderer = scene.GetOrAddSystem<Renderer>();
  Camera& camera = AddCamera(scene);
};

struct RendererTest : testing::Test {
  Scene scene;
  FrameLoop loop{scene};
  Renderer& renderer = scene.GetOrAddSystem<Renderer>();
  Camera& camera = AddCamera(scene);

  std::shared_ptr<Material> MakeMaterial(BlendMode mode = BlendMode::Opaque) {
    auto m = std::make_shared<Material>();
    m->mode = mode;
    return m;
  }
  // Returns the component so that a test can disable, fade or strip it after it is in the scene.
  // The material is shared, so passing the same pointer twice is what lets two objects fall into
  // one batch.
  MeshRenderer& Add(glm::vec3 position, std::shared_ptr<const Material> material, const char* mesh = "box") {
    Node& n = scene.CreateNode("Object");
    n.SetPosition(position);
    return n.AddComponent<MeshRenderer>(Mesh::Primitive(mesh), std::move(material));
  }
};

}  // namespace

TEST_F(RendererTest, HeadlessFramesDrawNothingAndKeepTheDefaultTarget) {
  Add({0, 0, 0}, MakeMaterial());
  EXPECT_TRUE(renderer.IsHeadless());
  DrawList2D overlay;
  renderer.SubmitOverlay(overlay);
  loop.Run(3);
  EXPECT_EQ(renderer.Stats().drawCalls, 0);
  EXPECT_EQ(camera.PixelSize(), Camera::kDefaultPixelSize);
  std::vector<std::uint8_t> pixels;
  glm::ivec2 size;
  EXPECT_FALSE(renderer.ReadPixels(pixels, size));
  // The capture has to exist before the failing call, or the error would be logged with nothing
  // listening.
  LogCapture log;
  EXPECT_FALSE(renderer.SaveScreenshot("/tmp/never.png"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "headless"));
}

TEST_F(RendererTest, OpaqueItemsBatchByMaterialAndMesh) {
  std::vector<std::shared_ptr<Material>> materials;
  for (int i = 0; i < 3; ++i) materials.push_back(MakeMaterial());
  // Each shaded its own way: a glow of its own, unlit, plain.
  materials[0]->emissive = {0.2f, 0.1f, 0.0f};
  materials[1]->lit = false;
  const char* meshes[] = {"box", "sphere"};
  for (int i = 0; i < 60; ++i)
    Add({(i % 6) - 3.0f, (i / 6) * 0.5f - 2.0f, 5.0f}, materials[i % 3], meshes[i % 2]);
  renderer.PrepareFrame(camera);
  EXPECT_EQ(renderer.Stats().visibleOpaque, 60);
  EXPECT_EQ(renderer.Stats().opaqueBatches, 6) << "3 materials x 2 meshes";
  // Each batch is one run of items: DrawOpaque instances runs.
  const auto& items = renderer.OpaqueItems();
  std::set<std::uint64_t> finished;
  for (std::size_t i = 1; i < items.size(); ++i)
    if (items[i].key != items[i - 1].key) {
      EXPECT_TRUE(finished.insert(items[i - 1].key).second) << "a batch split in two";
      EXPECT_FALSE(finished.count(items[i].key)) << "a batch split in two";
    }
}

// The colour is each instance's own: materials that differ in nothing else share a draw, each
// object keeping its colour; a glowing, unlit or see-through one does not.
TEST_F(RendererTest, MaterialsDifferingOnlyInColourShareADraw) {
  struct Case {
    const char* what;
    std::function<void(Material&)> differ;
    int batches;
  } cases[] = {
      {"colour only",
       [](Material& m) {
         m.color = {0.2f, 0.4f, 0.8f, 1.0f};
       },
       1},
      {"a glow",
       [](Material& m) {
         m.emissive = {0.5f, 0.5f, 0.0f};
       },
       2},
      {"unlit", [](Material& m) { m.lit = false; }, 2},
  };
  for (const Case& c : cases) {
    CaseScene fresh;
    auto brick = MakeMaterial(), other = MakeMaterial();
    brick->color = {0.6f, 0.2f, 0.1f, 1.0f};
    c.differ(*other);
    for (int i = 0; i < 4; ++i) {
      Node& n = fresh.scene.CreateNode("Box");
      n.SetPosition({i - 2.0f, 0.0f, 5.0f});
      n.AddComponent<MeshRenderer>(Mesh::Primitive("box"), i % 2 ? other : brick);
    }
    fresh.renderer.PrepareFrame(fresh.camera);
    EXPECT_EQ(fresh.renderer.Stats().opaqueBatches, c.batches) << c.what;
    for (const DrawItem& item : fresh.renderer.OpaqueItems())
      EXPECT_EQ(item.color, item.material->color) << c.what;
  }
}

TEST_F(RendererTest, OpaqueBatchesAndTheirInstancesGoFrontToBack) {
  auto brick = MakeMaterial();
  auto stone = MakeMaterial();
  stone->lit = false;  // shaded otherwise: a batch of its own
  Add({0, 0, 10}, brick);
  Add({0, 0, 6}, stone);
  Add({0, 0, 2}, brick);
  renderer.PrepareFrame(camera);
  // The brick batch holds the nearest box, so it goes first, nearest instance first.
  auto depths = [&] {
    std::vector<std::pair<const Material*, float>> order;
    for (const DrawItem& item : renderer.OpaqueItems()) order.emplace_back(item.material, item.model[3].z);
    return order;
  };
  using Order = std::vector<std::pair<const Material*, float>>;
  EXPECT_EQ(depths(), (Order{{brick.get(), 2.0f}, {brick.get(), 10.0f}, {stone.get(), 6.0f}}));

  Add({0, 0, 0}, stone);
  renderer.PrepareFrame(camera);
  EXPECT_EQ(depths(),
            (Order{{stone.get(), 0.0f}, {stone.get(), 6.0f}, {brick.get(), 2.0f}, {brick.get(), 10.0f}}));
  EXPECT_EQ(renderer.Stats().opaqueBatches, 2);
}

// A curved object takes the coarsest level of its mesh that is fine enough for its size on
// screen: the nearer, the finer; a stretched one by its longest axis.
TEST_F(RendererTest, CurvedObjectsAreDrawnWithTheDetailTheirScreenSizeNeeds) {
  const auto sphere = Mesh::Primitive("sphere");
  const auto& levels = sphere->DetailLevels();
  ASSERT_EQ(levels.size(), 3u);
  auto material = MakeMaterial();
  MeshRenderer& object = Add({0, 0, 0}, material, "sphere");
  Node& node = object.GetNode();
  auto drawnMesh = [&] {
    renderer.PrepareFrame(camera);
    EXPECT_EQ(renderer.OpaqueItems().size(), 1u);
    return renderer.OpaqueItems().empty() ? nullptr : renderer.OpaqueItems()[0].mesh;
  };
  // Pixels per unit at the sphere's nearest point, `distance` in front of the camera.
  const float focal = camera.ProjectionMatrix()[1][1] * 0.5f * static_cast<float>(camera.PixelSize().y);
  auto distanceFor = [&](float pixelsPerUnit, float scale) {
    return scale * focal / pixelsPerUnit + 0.5f * scale;
  };

  struct Case {
    float pixelsPerUnit;
    glm::vec3 scale;
    const Mesh* expected;
  };
  const Case cases[] = {
      {levels[0].maxPixelsPerUnit * 1.2f, glm::vec3(1.0f), sphere.get()},
      {levels[0].maxPixelsPerUnit * 0.9f, glm::vec3(1.0f), levels[0].mesh.get()},
      {levels[2].maxPixelsPerUnit * 0.9f, glm::vec3(1.0f), levels[2].mesh.get()},
      // Squashed in two axes: the long one decides.
      {levels[0].maxPixelsPerUnit * 1.2f, glm::vec3(0.2f, 1.0f, 0.2f), sphere.get()},
  };
  for (const Case& c : cases) {
    node.SetLocalScale(c.scale);
    node.SetPosition(
        {0.0f, 0.0f, -10.0f + distanceFor(c.pixelsPerUnit, std::max({c.scale.x, c.scale.y, c.scale.z}))});
    EXPECT_EQ(drawnMesh(), c.expected) << c.pixelsPerUnit << " pixels per unit";
  }
  // A batch is drawn at the level its largest instance on screen needs, as one draw.
  node.SetLocalScale(glm::vec3(1.0f));
  node.SetPosition({0.0f, 0.0f, -10.0f + distanceFor(levels[1].maxPixelsPerUnit * 0.9f, 1.0f)});
  Add({0, 0, -10.0f + distanceFor(levels[2].maxPixelsPerUnit * 0.5f, 1.0f)}, material, "sphere");
  renderer.PrepareFrame(camera);
  ASSERT_EQ(renderer.OpaqueItems().size(), 2u);
  for (const DrawItem& item : renderer.OpaqueItems()) EXPECT_EQ(item.mesh, levels[1].mesh.get());
  EXPECT_EQ(renderer.Stats().opaqueBatches, 1);
  // A transparent object alone is a batch of one, at its own level.
  Add({0, 0, -10.0f + distanceFor(levels[2].maxPixelsPerUnit * 0.5f, 1.0f)},
      MakeMaterial(BlendMode::Transparent), "sphere");
  renderer.PrepareFrame(camera);
  ASSERT_EQ(renderer.TransparentItems().size(), 1u);
  EXPECT_EQ(renderer.TransparentItems()[0].mesh, levels[2].mesh.get());
  // A cylinder curves only across its axis: stretched along it where a sphere as long needs
  // its full detail, it still takes its coarsest level.
  MeshRenderer& pole =
      Add({0, 0, -10.0f + distanceFor(levels[0].maxPixelsPerUnit * 1.2f, 1.0f)}, MakeMaterial(), "cylinder");
  pole.GetNode().SetLocalScale({0.1f, 1.0f, 0.1f});
  renderer.PrepareFrame(camera);
  const Mesh* poleMesh = nullptr;
  for (const DrawItem& item : renderer.OpaqueItems())
    if (item.model[3] == pole.GetNode().LocalToWorld()[3]) poleMesh = item.mesh;
  EXPECT_EQ(poleMesh, Mesh::Primitive("cylinder")->DetailLevels().back().mesh.get());
}

// Transparent items keep their back-to-front order, so only neighbours in it share a draw:
// a run of one mesh and key, at the level its largest item needs.
TEST_F(RendererTest, TransparentNeighboursOfOneMeshAndKeyShareADraw) {
  auto glow = MakeMaterial(BlendMode::Additive);
  auto tint = MakeMaterial(BlendMode::Additive);
  tint->color = {0.2f, 0.4f, 1.0f, 0.5f};  // colour only: the same draw
  auto glass = MakeMaterial(BlendMode::Transparent);
  struct Case {
    const char* what;
    std::vector<std::pair<float, std::shared_ptr<Material>>> items;  // depth, material
    int batches;
  };
  const Case cases[] = {
      {"three of one look", {{4, glow}, {5, tint}, {6, glow}}, 1},
      {"another blending between them", {{4, glow}, {5, glass}, {6, glow}}, 3},
      {"two runs", {{4, glass}, {5, glass}, {6, glow}, {7, glow}}, 2},
  };
  for (const Case& c : cases) {
    CaseScene fresh;
    for (const auto& [depth, material] : c.items) {
      Node& n = fresh.scene.CreateNode("Spot");
      n.SetPosition({0.0f, 0.0f, depth});
      n.SetLocalScale(glm::vec3(depth == 4 ? 3.0f : 0.2f));  // the nearest is the largest
      n.AddComponent<MeshRenderer>(Mesh::Primitive("cylinder"), material);
    }
    fresh.renderer.PrepareFrame(fresh.camera);
    EXPECT_EQ(fresh.renderer.Stats().transparentBatches, c.batches) << c.what;
    const auto& items = fresh.renderer.TransparentItems();
    ASSERT_EQ(items.size(), c.items.size()) << c.what;
    for (std::size_t i = 1; i < items.size(); ++i) {
      EXPECT_GT(items[i - 1].distance, items[i].distance) << c.what << ": back to front";
      if (items[i].key == items[i - 1].key) {
        EXPECT_EQ(items[i].mesh, items[i - 1].mesh) << c.what << ": one level for the run";
      }
    }
    // The nearest (and largest) decides its run's level, though drawn last in it.
    const DrawItem& nearest = items.back();
    EXPECT_EQ(nearest.mesh, &Mesh::Primitive("cylinder")->ForPixelsPerUnit(nearest.pixelsPerUnit)) << c.what;
    if (c.batches == 1) {
      EXPECT_EQ(items.front().mesh, nearest.mesh) << c.what;
    }
  }
}

TEST_F(RendererTest, OutOfViewInactiveAndDisabledRenderersAreLeftOut) {
  auto material = MakeMaterial();
  Add({0, 0, 0}, material);
  Add({0, 0, -20}, material);   // behind the camera
  Add({500, 0, 0}, material);   // far to the side
  Add({0, 0, 2000}, material);  // past the far plane
  Add({1, 0, 0}, material).GetNode().SetActive(false);
  Add({-1, 0, 0}, material).SetEnabled(false);
  Add({0, 1, 0}, material).SetMesh(nullptr);
  renderer.PrepareFrame(camera);
  EXPECT_EQ(renderer.Stats().visibleOpaque, 1);
  // Seven objects were added: one is drawn and three fail the view test. The inactive, disabled
  // and meshless ones do not count as culled, although they too stay out of the list.
  EXPECT_EQ(renderer.Stats().culled, 3);
}

TEST_F(RendererTest, TransparentItemsGoBackToFrontAndFadedOpaqueJoinsThem) {
  auto glass = MakeMaterial(BlendMode::Transparent);
  auto glow = MakeMaterial(BlendMode::Additive);
  auto solid = MakeMaterial();
  MeshRenderer& near = Add({0, 0, 1}, glass);
  MeshRenderer& far = Add({0, 0, 20}, glow);
  MeshRenderer& middle = Add({0, 0, 8}, solid);
  // Alpha below one moves this object to the transparent list although its material is opaque. The
  // box at z = 5 shares that material and stays opaque, so the choice is made per renderer.
  middle.SetAlpha(0.5f);
  Add({0, 0, 5}, solid);
  renderer.PrepareFrame(camera);
  EXPECT_EQ(renderer.Stats().visibleOpaque, 1);
  const auto& t = renderer.TransparentItems();
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0].material, far.GetSharedMaterial().get());
  // The middle item is recognised by its alpha, because its material is also used by the box at z
  // = 5.
  EXPECT_EQ(t[1].color.a, 0.5f);
  EXPECT_EQ(t[2].material, near.GetSharedMaterial().get());
  // Fully opaque again: back with the batched ones.
  middle.SetAlpha(1.0f);
  renderer.PrepareFrame(camera);
  EXPECT_EQ(renderer.Stats().visibleOpaque, 2);
}

TEST_F(RendererTest, LinesAndMeshParticlesBecomeItems) {
  auto& line = scene.CreateNode("Rope").AddComponent<LineRenderer>();
  const glm::vec3 points[] = {{0, 2, 0}, {0, 0, 0}, {0, -2, 0}};
  line.SetPositions(points);
  auto& particles = scene.CreateNode("Coins").AddComponent<ParticleSystem>();
  particles.renderMode = ParticleRenderMode::Mesh;
  particles.SetMesh(Mesh::Primitive("cylinder"));
  auto coin = MakeMaterial();
  particles.SetSharedMaterial(coin);
  particles.startSpeed = {0.0f, 0.0f};
  particles.Emit(4);
  renderer.PrepareFrame(camera);
  // The rope (default lit material) and four coins, all opaque: the coins share one batch.
  EXPECT_EQ(renderer.Stats().visibleOpaque, 5);
  EXPECT_EQ(renderer.Stats().opaqueBatches, 2);
  EXPECT_FALSE(line.Indices().empty());
  // Mesh particles take the detail their size on screen needs: coins of a tenth of a unit,
  // ten units away, are drawn at the coarsest level.
  for (const DrawItem& item : renderer.OpaqueItems())
    if (item.mesh) {
      EXPECT_EQ(item.mesh, particles.GetMesh()->DetailLevels().back().mesh.get());
    }
}

// Billboard systems are drawn back to front; neighbours in that order with one tint and
// blending share a draw, systems of another look each their fresh.renderer.
TEST_F(RendererTest, BillboardSystemsOfOneLookShareADraw) {
  auto sparkle = MakeMaterial(BlendMode::Additive);
  auto twin = MakeMaterial(BlendMode::Additive);  // another asset, the same look
  auto smoke = MakeMaterial(BlendMode::Transparent);
  struct Case {
    const char* what;
    std::vector<std::shared_ptr<Material>> farToNear;  // null: the default particle look
    int batches;
  };
  const Case cases[] = {
      {"one material", {sparkle, sparkle, sparkle}, 1},
      {"the same look", {sparkle, twin}, 1},
      {"another between them", {sparkle, smoke, sparkle}, 3},
      {"two runs", {smoke, smoke, sparkle, sparkle}, 2},
      {"the default look", {nullptr, nullptr, sparkle}, 2},
  };
  for (const Case& c : cases) {
    CaseScene fresh;
    fresh.scene.GetOrAddSystem<ParticleManager>();
    for (std::size_t i = 0; i < c.farToNear.size(); ++i) {
      Node& n = fresh.scene.CreateNode("Sparkles");
      n.SetPosition({0.0f, 0.0f, 10.0f - static_cast<float>(i)});
      auto& system = n.AddComponent<ParticleSystem>();
      system.SetSharedMaterial(c.farToNear[i]);
      system.Emit(3);
    }
    fresh.renderer.PrepareFrame(fresh.camera);
    EXPECT_EQ(fresh.renderer.Stats().particleBatches, c.batches) << c.what;
  }
}

TEST_F(RendererTest, HeadlessTexturesGetIdsAndCheckTheirRectangles) {
  const std::vector<std::uint8_t> pixels(4 * 4 * 4, 255);
  const TextureId a = renderer.CreateTexture(4, 4, pixels.data());
  const TextureId b = renderer.CreateTexture(4, 4, pixels.data());
  EXPECT_NE(a, 0u);
  EXPECT_NE(a, b);
  EXPECT_EQ(renderer.TextureSize(a), glm::ivec2(4, 4));
  EXPECT_TRUE(renderer.UpdateTexture(a, 2, 2, 2, 2, pixels.data()));
  LogCapture log;
  EXPECT_FALSE(renderer.UpdateTexture(a, 3, 3, 2, 2, pixels.data()));
  EXPECT_FALSE(renderer.UpdateTexture(99, 0, 0, 1, 1, pixels.data()));
  EXPECT_EQ(renderer.CreateTexture(0, 4, pixels.data()), 0u);
  EXPECT_EQ(renderer.CreateTexture(4, 4, nullptr), 0u);
  EXPECT_EQ(renderer.GetTextureFormat(a), TextureFormat::Rgba8);
}

TEST_F(RendererTest, CoverageTexturesTakeOneBytePerPixel) {
  // Exactly the bytes of each rectangle: a read past them would show under the sanitizers.
  const std::vector<std::uint8_t> full(4 * 3, 7);
  const TextureId id = renderer.CreateTexture(4, 3, full.data(), TextureFormat::Coverage8);
  ASSERT_NE(id, 0u);
  EXPECT_EQ(renderer.GetTextureFormat(id), TextureFormat::Coverage8);
  EXPECT_EQ(renderer.TextureSize(id), glm::ivec2(4, 3));
  const std::vector<std::uint8_t> corner(2 * 2, 9);
  EXPECT_TRUE(renderer.UpdateTexture(id, 2, 1, 2, 2, corner.data()));
  LogCapture log;
  EXPECT_FALSE(renderer.UpdateTexture(id, 3, 1, 2, 2, corner.data()));
  EXPECT_EQ(renderer.GetTextureFormat(0), TextureFormat::Rgba8);
}

TEST_F(RendererTest, SharedTexturePixelsAreKeptByReferenceAndCopiedOnlyToBeChanged) {
  auto atlas = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6});
  const TextureId id = renderer.CreateTexture(3, 2, atlas, TextureFormat::Coverage8);
  ASSERT_NE(id, 0u);
  EXPECT_EQ(renderer.TexturePixels(id), atlas.get());
  const std::uint8_t patch[] = {9};
  ASSERT_TRUE(renderer.UpdateTexture(id, 1, 1, 1, 1, patch));
  EXPECT_EQ(*atlas, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6})) << "the maker's pixels stay as they were";
  ASSERT_NE(renderer.TexturePixels(id), nullptr);
  EXPECT_EQ(*renderer.TexturePixels(id), (std::vector<std::uint8_t>{1, 2, 3, 4, 9, 6}));
  // Pixels of another size than the texture's are refused, not read past their end.
  LogCapture log;
  EXPECT_EQ(renderer.CreateTexture(4, 2, atlas, TextureFormat::Coverage8), 0u);
  EXPECT_EQ(renderer.CreateTexture(3, 2, atlas, TextureFormat::Rgba8), 0u);
  EXPECT_EQ(renderer.CreateTexture(3, 2, nullptr, TextureFormat::Coverage8), 0u);
}

TEST_F(RendererTest, PreparingASteadyFrameAllocatesNothing) {
  auto material = MakeMaterial();
  auto glass = MakeMaterial(BlendMode::Transparent);
  for (int i = 0; i < 50; ++i) Add({i * 0.1f - 2.5f, 0, 3}, i % 5 ? material : glass);
  // This warm-up frame runs before counting starts, so buffers may grow here to the size that 40
  // opaque and 10 glass objects need.
  renderer.PrepareFrame(camera);
#if !defined(__SANITIZE_ADDRESS__)
  ::Test::AllocationCounter counter;
  for (int i = 0; i < 10; ++i) renderer.PrepareFrame(camera);
  loop.Run(10);
  EXPECT_EQ(counter.Count(), 0u);
#endif
}

TEST_F(RendererTest, ATargetSizeDrivesEveryCameraHeadlessToo) {
  camera.SetPixelSize({100, 200});
  loop.Run(1);
  EXPECT_EQ(camera.PixelSize(), glm::ivec2(100, 200)) << "no size given yet: the camera keeps its own";
  renderer.SetTargetSize({720, 1280});
  // The size arrives as soon as it is set, with no frame in between.
  EXPECT_EQ(camera.PixelSize(), glm::ivec2(720, 1280));
  auto& late = scene.CreateNode("Late").AddComponent<Camera>();
  EXPECT_EQ(late.PixelSize(), glm::ivec2(720, 1280)) << "a camera enabled later takes it at once";
  // Once a target size is set it wins: the camera's own value is overwritten by the next frame.
  camera.SetPixelSize({1, 1});
  loop.Run(1);
  EXPECT_EQ(camera.PixelSize(), glm::ivec2(720, 1280));
}

// Occluders through the components: an authored wall hides what lies behind it (and the sky
// when it fills the screen); a turned, faded or see-through box hides nothing.
TEST_F(RendererTest, OnlyAnOpaqueUnturnedOccluderBoxHidesWhatLiesBehindIt) {
  auto opaque = MakeMaterial();
  MeshRenderer& behind = Add({0, 0, 40}, opaque);
  Add({0, 0, -1}, opaque);  // in front of the wall
  MeshRenderer& wall = Add({0, 0, 5}, opaque);
  wall.GetNode().SetLocalScale({200, 200, 1});
  wall.occluder = true;
  struct Case {
    const char* what;
    std::function<void()> change;
    bool hides;
  } cases[] = {
      {"an opaque box", [] {}, true},
      {"turned",
       [&] {
         wall.GetNode().SetEulerAngles({0, 20, 0});
       },
       false},
      {"faded",
       [&] {
         wall.SetColor({1, 1, 1, 0.5f});
       },
       false},
      {"see-through", [&] { wall.SetSharedMaterial(MakeMaterial(BlendMode::Transparent)); }, false},
      {"not an occluder", [&] { wall.occluder = false; }, false},
  };
  for (const Case& c : cases) {
    wall.GetNode().SetEulerAngles({0, 0, 0});
    wall.ClearColorOverride();
    wall.SetSharedMaterial(opaque);
    wall.occluder = true;
    c.change();
    renderer.PrepareFrame(camera);
    const glm::vec3 hidden = behind.GetNode().Position();
    bool drawn = false;
    for (const auto* items : {&renderer.OpaqueItems(), &renderer.TransparentItems()})
      for (const DrawItem& item : *items) drawn |= glm::vec3(item.model[3]) == hidden;
    EXPECT_EQ(drawn, !c.hides) << c.what;
    EXPECT_EQ(renderer.Stats().occluded, c.hides ? 1 : 0) << c.what;
    EXPECT_EQ(renderer.Stats().skyDrawn, !c.hides) << c.what;
    EXPECT_EQ(renderer.Stats().skyShare, c.hides ? 0.0f : 1.0f) << c.what;
  }
}
