// Render components and materials from authored JSON, through the asset database.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/RenderSettings.h"

using namespace Engine;
using Engine::Assets::AssetError;

namespace {

// Joins a real asset database, a component registry and a scene, so authored JSON goes through the
// same loading path as files on disk. The registry is declared before the database that holds its
// address, and so outlives it.
struct RenderAssetsTest : testing::Test {
  Assets::ComponentRegistry registry;
  Assets::AssetDatabase database{std::filesystem::path(RAPPEL_SOURCE_DIR) / "assets", &registry};
  Scene scene;

  // Registers the render types before a test loads anything; without this the database could not
  // build a Material nor the prefabs their render components.
  RenderAssetsTest() { RegisterRenderAssets(database, registry); }

  // Places JSON in the database under a path, with no file written, then loads it as a prefab and
  // creates its nodes in the scene. Errors from either step pass through to the caller.
  Node& Instantiate(const std::string& path, nlohmann::json json) {
    database.SetJson(path, std::move(json));
    return database.Load<Assets::Prefab>(path)->Instantiate(scene, registry);
  }
};

}  // namespace

TEST_F(RenderAssetsTest, ShippedMaterialsLoad) {
  // Walks the folder itself, so a material file added later is tested without a change here. The
  // stem drops the extension because database paths are written without it.
  for (const auto& entry : std::filesystem::directory_iterator(database.Root() / "materials")) {
    const std::string path = "materials/" + entry.path().stem().string();
    EXPECT_NO_THROW(database.Load<Material>(path)) << path;
  }
  const auto glass = database.Load<Material>("materials/glass");
  EXPECT_EQ(glass->mode, BlendMode::Transparent);
  EXPECT_FLOAT_EQ(glass->color.a, 0.45f);
  // The comparison is of pointers, so a second load must hand back the cached object and not an
  // equal copy.
  EXPECT_EQ(glass, database.Load<Material>("materials/glass")) << "loaded once, shared";
}

TEST_F(RenderAssetsTest, PrefabComponentsReadTheirFields) {
  // One prefab carries the whole set of render components, with the root holding the camera and
  // settings and each child one drawable. Several fields use shorthand forms whose expansion is
  // checked below.
  Node& root = Instantiate("prefabs/test_render", nlohmann::json::parse(R"({
    "name": "Rig",
    "components": [
      {"type": "Camera", "fieldOfView": 50, "nearClip": 0.5, "farClip": 300},
      {"type": "RenderSettings", "skyTopColor": "#102030", "fogMode": "linear", "fogStart": 5, "fogEnd": 50,
       "lightDirection": [0, -1, 0]}
    ],
    "children": [
      {"name": "Box", "components": [{"type": "MeshRenderer", "mesh": "roundedBox", "material": "materials/red",
                                      "color": [1, 1, 1, 0.5]}]},
      {"name": "Rope", "components": [{"type": "LineRenderer", "width": 0.05, "mode": "tube", "tubeSides": 5,
                                       "positions": [[0, 0, 0], [0, -1, 0]], "material": "materials/rope"}]},
      {"name": "Sparks", "components": [{"type": "ParticleSystem", "duration": 2, "loop": false,
          "startLifetime": [0.5, 1.5], "startSpeed": 3, "bursts": [{"time": 0, "count": 12}],
          "colorOverLifetime": [{"time": 0, "color": [1, 1, 1, 1]}, {"time": 1, "color": [1, 1, 1, 0]}],
          "shape": "sphere", "radius": 0.2, "simulationSpace": "world", "renderMode": "mesh", "mesh": "cylinder",
          "material": "materials/sparkle", "gravityModifier": 0.5, "startColor": [1, 0.8, 0.2, 1]}]}
    ]
  })"));
  const Camera* camera = root.Get<Camera>();
  // The pointer is checked with ASSERT because the lines after it read through it.
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->fieldOfView, 50.0f);
  EXPECT_EQ(camera->farClip, 300.0f);
  const RenderSettings* settings = root.Get<RenderSettings>();
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->environment.fogMode, FogMode::Linear);
  // The last byte of #102030 is blue: 0x30 is 48, and 48 / 255 is about 0.188.
  EXPECT_NEAR(settings->environment.skyTopColor.b, 0x30 / 255.0f, 1e-4f);

  const MeshRenderer* box = root.FindChild("Box")->Get<MeshRenderer>();
  EXPECT_EQ(box->GetMesh(), Mesh::Primitive("roundedBox"));
  // The component and a direct load must share one material object.
  EXPECT_EQ(box->GetSharedMaterial(), database.Load<Material>("materials/red"));
  // The colour in the component is an override on this renderer; the red material keeps its own
  // alpha.
  EXPECT_EQ(box->GetColor().a, 0.5f);

  const LineRenderer* rope = root.FindChild("Rope")->Get<LineRenderer>();
  // The single width key sets the start width.
  EXPECT_EQ(rope->startWidth, 0.05f);
  EXPECT_EQ(rope->tubeSides, 5);
  EXPECT_EQ(rope->PositionCount(), 2u);

  const ParticleSystem* sparks = root.FindChild("Sparks")->Get<ParticleSystem>();
  EXPECT_EQ(sparks->Duration(), 2.0f);
  EXPECT_EQ(sparks->startLifetime.min, 0.5f);
  // A plain number for a range field fills its maximum too: 3 becomes a range ending at 3.
  EXPECT_EQ(sparks->startSpeed.max, 3.0f);
  ASSERT_EQ(sparks->bursts.size(), 1u);
  EXPECT_EQ(sparks->bursts[0].count, 12);
  EXPECT_EQ(sparks->colorOverLifetime.keys.size(), 2u);
  EXPECT_EQ(sparks->shape, EmitterShape::Sphere);
  EXPECT_EQ(sparks->GetMesh(), Mesh::Primitive("cylinder"));
  // The fourth component of the authored colour is its alpha.
  EXPECT_EQ(sparks->StartColor(), glm::vec4(1, 0.8f, 0.2f, 1));
  EXPECT_TRUE(sparks->IsPlaying()) << "playOnAwake by default";
}

// Each case has one mistake in one component. The message must name the asset path and the place
// inside the JSON, so an author can find the field without a debugger. Values out of range,
// unknown names, reversed ranges, missing keys and unknown keys are all covered.
TEST_F(RenderAssetsTest, BadAuthoredDataNamesFileAndPath) {
  struct Case {
    const char* component;
    const char* where;  // expected in the message
  };
  const Case cases[] = {
      {R"({"type": "MeshRenderer", "mesh": "teapot"})", "/components/0/mesh"},
      {R"({"type": "MeshRenderer", "material": "materials/missing"})", "/components/0/material"},
      {R"({"type": "Camera", "fieldOfView": 0})", "/components/0/fieldOfView"},
      {R"({"type": "LineRenderer", "mode": "zigzag"})", "/components/0/mode"},
      {R"({"type": "ParticleSystem", "startSize": [2, 1]})", "/components/0/startSize"},
      {R"({"type": "ParticleSystem", "bursts": [{"time": 0}]})", "/components/0/bursts/0"},
      {R"({"type": "ParticleSystem", "speed": 3})", "speed"},
      {R"({"type": "RenderSettings", "fogMode": "thick"})", "/components/0/fogMode"},
  };
  int n = 0;
  for (const Case& c : cases) {
    // A fresh path per case keeps an earlier prefab or a cached failure from answering for a later
    // one.
    const std::string path = "prefabs/bad_" + std::to_string(n++);
    // The component under test is the sole entry of the array, which is why the expected paths
    // start with /components/0.
    nlohmann::json json = {{"name", "Bad"},
                           {"components", nlohmann::json::array({nlohmann::json::parse(c.component)})}};
    try {
      // The error may come from loading or from instantiating; the case passes for either, as both
      // happen in this call.
      Instantiate(path, json);
      ADD_FAILURE() << c.component << " was accepted";
    } catch (const AssetError& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find(path), std::string::npos) << message;
      EXPECT_NE(message.find(c.where), std::string::npos) << message;
    }
  }
}

TEST_F(RenderAssetsTest, BadMaterialFileNamesItsField) {
  // The first two channels are valid numbers, so the parser must get as far as the third before it
  // fails.
  database.SetJson("materials/broken", nlohmann::json::parse(R"({"color": [1, 0, "red"]})"));
  try {
    database.Load<Material>("materials/broken");
    ADD_FAILURE() << "accepted";
  } catch (const AssetError& error) {
    // The message uses the file name with its extension, although the load was asked for without
    // one.
    EXPECT_NE(std::string(error.what()).find("materials/broken.json"), std::string::npos) << error.what();
    // The path counts from zero, so /color/2 is the third channel.
    EXPECT_EQ(error.JsonPath(), "/color/2");
  }
}
