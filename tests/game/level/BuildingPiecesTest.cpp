/*
 * Checks the pieces a building is stacked from and the painting of them, first on small prefabs
 * written for the tests and then on the assets the game ships. Both halves follow one path: a
 * level description goes to the builder, which stacks basement, floors and roof, and its renderers
 * then go to the colours controller, which picks a material by level number. The shipped half has
 * its own fixture, whose pool must know the component registry, and whose builder must be
 * initialised, before the first Build.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "BuildingFixture.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/rope/RopeCollider.h"
#include "game/level/building/Basement.h"
#include "game/level/building/ColorsController.h"
#include "game/level/building/Floor.h"
#include "game/level/building/Roof.h"
#include "game/level/building/Window.h"
#include "game/obstacles/roof/RoofPolice.h"

using Controllers::ColorsController;
using Level::Building::BuildingBuilder;
using Level::Building::Floor;
using Level::Building::Window;

namespace {
struct BuildingPiecesTest : BuildingTest::BuildingFixture {};

// Makes a new material on each call with nothing but a name, so the painting test can tell
// materials apart by name without any files.
std::shared_ptr<Engine::Material> MaterialNamed(const char* name) {
  auto material = std::make_shared<Engine::Material>();
  material->name = name;
  return material;
}
}  // namespace

TEST_F(BuildingPiecesTest, WindowsOpenAndCloseByIndexAndResetClosesThemAll) {
  builder.Build(MakeLevel(1));
  Floor& floor = *builder.Floors().front();
  ASSERT_EQ(floor.Windows().size(), 3u);
  for (int i = 0; i < 3; ++i) {
    // The windows stand at x = -2, 0 and 2 from the floor's origin, 1.5 up and 0.1 towards the
    // street, which lies on the negative z side. Window 2, for example, is at (2, 1.5, -0.1).
    EXPECT_EQ(floor.GetWindowPosition(i), floor.Position() + glm::vec3(-2 + 2 * i, 1.5f, -0.1f));
    EXPECT_FALSE(floor.Windows()[i]->IsOpen());
  }
  // Opening both outer windows and leaving the middle one shut shows that an index reaches its own
  // window and no neighbour.
  floor.OpenWindow(0);
  floor.OpenWindow(2);
  const Window& left = *floor.Windows()[0];
  EXPECT_TRUE(left.GetNode().FindChild("Open")->ActiveSelf());
  EXPECT_FALSE(left.GetNode().FindChild("Shut")->ActiveSelf());
  EXPECT_FALSE(floor.Windows()[1]->IsOpen());
  EXPECT_TRUE(floor.Windows()[2]->IsOpen());

  // The capture has to exist before the bad calls. One index is just past the end and one is
  // negative, so two errors are expected.
  Engine::LogCapture log;
  floor.OpenWindow(3);  // no such window: logged, nothing changes
  floor.OpenWindow(-1);
  EXPECT_EQ(log.Count(Engine::LogLevel::Error), 2);
  // An index without a window falls back to the floor's own position, so callers still get a
  // usable point.
  EXPECT_EQ(floor.GetWindowPosition(7), floor.Position());

  floor.Reset();
  for (const Window* window : floor.Windows()) {
    EXPECT_FALSE(window->IsOpen());
    EXPECT_TRUE(window->GetNode().FindChild("Shut")->ActiveSelf());
  }
}

TEST_F(BuildingPiecesTest, BrokenPiecesAreRejectedWithFileAndPath) {
  struct Case {
    const char* what;
    const char* file;  // written as prefabs/test/bad
    const char* message;
  };
  // In the references, "@A:Window" is a component on child A, "@:Animator" one on the same node,
  // and a bare "@" the node itself. The second case lists one window three times and still gets as
  // far as the renderers check, so entries are counted, not distinct windows. The third breaks
  // both floor rules and expects the windows message, so that check comes first.
  const Case cases[] = {
      {"floor with two windows",
       R"({ "name": "F", "components": [ { "type": "Floor", "windows": ["@A:Window", "@B:Window"], "renderers": ["@A:MeshRenderer", "@B:MeshRenderer"] } ],
           "children": [ { "name": "A", "components": [ { "type": "MeshRenderer" }, { "type": "Window", "opened": "@A", "closed": "@A" } ] },
                         { "name": "B", "components": [ { "type": "MeshRenderer" }, { "type": "Window", "opened": "@B", "closed": "@B" } ] } ] })",
       "prefabs/test/bad.json: /components/0/windows: a floor needs at least 3 windows"},
      {"floor with one renderer",
       R"({ "name": "F", "components": [ { "type": "Floor", "windows": ["@A:Window", "@A:Window", "@A:Window"], "renderers": ["@A:MeshRenderer"] } ],
           "children": [ { "name": "A", "components": [ { "type": "MeshRenderer" }, { "type": "Window", "opened": "@A", "closed": "@A" } ] } ] })",
       "prefabs/test/bad.json: /components/0/renderers: a floor needs at least 2 renderers"},
      {"floor without renderers", R"({ "name": "F", "components": [ { "type": "Floor", "windows": [] } ] })",
       "/components/0/windows: a floor needs at least 3 windows"},
      {"window without its closed object",
       R"({ "name": "W", "children": [ { "name": "O" } ], "components": [ { "type": "Window", "opened": "@O" } ] })",
       "/components/0: missing required field \"closed\""},
      {"basement without a win point",
       R"({ "name": "B", "components": [ { "type": "Basement", "finishJumpPoint": "@" } ] })",
       "/components/0: missing required field \"winPoint\""},
      {"roof without a speaker",
       R"({ "name": "R", "components": [ { "type": "Roof", "startPoint": "@", "collider": "@:RopeCollider" }, { "type": "RopeCollider" } ] })",
       "/components/0: missing required field \"speaker\""},
      {"roof whose collider is no rope collider",
       R"({ "name": "R", "components": [ { "type": "Roof", "startPoint": "@", "collider": "@:BoxCollider", "speaker": "@:RoofPolice" },
           { "type": "BoxCollider" }, { "type": "Animator" }, { "type": "RoofPolice", "animator": "@:Animator", "dialoguePoint": "@" } ] })",
       "/components/0/collider"},
      {"misspelt field",
       R"({ "name": "B", "components": [ { "type": "Basement", "winPoint": "@", "finishJumpPoint": "@", "winpoint": "@" } ] })",
       "winpoint"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case writes to the same path, and a database hands out what it has already loaded, so
    // every case gets a new one to be sure its own text is read.
    Engine::Assets::AssetDatabase fresh(root, &registry);
    Write("prefabs/test/bad", c.file);
    const std::string message = ErrorOf([&] { fresh.Load<Engine::Assets::Prefab>("prefabs/test/bad"); });
    // The expected text is searched for as a part of the message, so a case may leave out the file
    // name or the wording around it.
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
}

TEST_F(BuildingPiecesTest, ConsecutiveLevelsTakeConsecutiveMaterialsCycling) {
  ColorsController::Settings settings;
  for (const char* name : {"m0", "m1", "m2", "m3"}) settings.buildingMaterials.push_back(MaterialNamed(name));
  const ColorsController colors(settings);
  // The index is (level - 1) wrapped into the list. With four materials, level 7 gives 6 mod 4 =
  // 2, so m2, and level 100 gives 99 mod 4 = 3, so m3. Level 0 gives -1, which must wrap to 3; the
  // plain % operator would leave it negative.
  struct Case {
    int level;
    const char* material;
  };
  // Below level 1 (never saved by the game) the list is walked backwards.
  const Case cases[] = {{1, "m0"}, {2, "m1"},   {4, "m3"}, {5, "m0"},
                        {7, "m2"}, {100, "m3"}, {0, "m3"}, {-1, "m2"}};
  builder.Build(MakeLevel(3));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    // A copy, so the null added next does not end up in a list the builder may own. It is taken
    // afresh for each case, or the nulls would pile up.
    auto renderers = builder.Renderers();
    renderers.push_back(nullptr);  // skipped
    colors.UpdateColors(renderers, c.level);
    for (const Engine::MeshRenderer* renderer : renderers)
      if (renderer) {
        EXPECT_EQ(renderer->GetSharedMaterial()->name, c.material);
      }
  }
}

TEST_F(BuildingPiecesTest, NoMaterialsPaintNothing) {
  builder.Build(MakeLevel(1));
  const auto renderers = builder.Renderers();
  const auto before = renderers[2]->GetSharedMaterial();
  // A controller without materials has no list to wrap the level into, so it must leave the
  // renderers alone. The check compares pointers: the very same material object has to be in
  // place.
  ColorsController().UpdateColors(renderers, 3);
  EXPECT_EQ(renderers[2]->GetSharedMaterial(), before);
}

TEST_F(BuildingPiecesTest, ColourSettingsLoadAndRejectUnknownKeys) {
  Write("materials/a", R"({ "color": [1, 0, 0] })");
  Write("settings/colors", R"({ "buildingMaterials": ["materials/a", "materials/a"] })");
  auto settings = database.Load<ColorsController::Settings>("settings/colors");
  ASSERT_EQ(settings->buildingMaterials.size(), 2u);
  // Loading one path twice gives the same object, which is what lets the tests below compare
  // materials by pointer.
  EXPECT_EQ(settings->buildingMaterials[0], settings->buildingMaterials[1]);
  // The key lacks its final s. If it were ignored the list would stay empty, and the building
  // would go unpainted without a word.
  Write("settings/typo", R"({ "buildingMaterial": ["materials/a"] })");
  EXPECT_NE(
      ErrorOf([&] { database.Load<ColorsController::Settings>("settings/typo"); }).find("settings/typo.json"),
      std::string::npos);
  // The error has to name the settings file and the entry that holds the bad reference, since that
  // is where it must be corrected.
  Write("settings/missing", R"({ "buildingMaterials": ["materials/none"] })");
  EXPECT_NE(ErrorOf([&] {
              database.Load<ColorsController::Settings>("settings/missing");
            }).find("settings/missing.json: /buildingMaterials/0"),
            std::string::npos);
}

// The building the game ships, stacked as a level would be.
struct ShippedBuildingTest : ::testing::Test {
  // The registry is filled before the pool receives it, and the builder is initialised last, once
  // the scene's pool and container nodes exist.
  ShippedBuildingTest() {
    BuildingTest::RegisterAll(database, registry, behaviours);
    pool.SetComponentRegistry(registry);
    builder.Initialize();
  }
  Engine::BehaviourRegistry behaviours;
  Engine::Assets::ComponentRegistry registry;
  // Reads the assets folder of the source tree, so these tests fail when shipped data breaks. It
  // takes the registry's address and is therefore declared after it.
  Engine::Assets::AssetDatabase database{std::filesystem::path(RAPPEL_SOURCE_DIR) / "assets", &registry};
  Engine::Scene scene;
  Engine::FrameLoop loop{scene};
  Pool::PoolManager& pool = scene.CreateNode("Pool").AddComponent<Pool::PoolManager>();
  Engine::Node& container = scene.CreateNode("Building");
  BuildingBuilder builder{scene};
};

TEST_F(ShippedBuildingTest, EveryStyleStacksWithItsWindowsOfficerAndVolumes) {
  const auto styles = std::filesystem::path(RAPPEL_SOURCE_DIR) / "assets/levels/buildings";
  // The styles are found by listing the folder, so a new style file is tested without a change
  // here. The stem drops the extension, because assets are loaded by path without it.
  for (const auto& entry : std::filesystem::directory_iterator(styles)) {
    const std::string path = "levels/buildings/" + entry.path().stem().string();
    SCOPED_TRACE(path);
    Level::LevelInfo info;
    // Three floors are the fewest that give a middle floor with a neighbour both above and below
    // it.
    info.floors = 3;
    info.building = database.Load<Level::Building::BuildingInfo>(path);
    EXPECT_NO_THROW(BuildingBuilder::CheckTemplates(*info.building));
    builder.Build(info);
    ASSERT_EQ(builder.Floors().size(), 3u);
    loop.Step(0.02f);

    // The root boxes only give the heights: they take no part in the simulation, since
    // officers stand with their bodies inside the wall's depth.
    const Pool::PoolObject* pieces[] = {builder.GetBasement(), builder.Floors()[0], builder.GetRoof()};
    for (const Pool::PoolObject* piece : pieces) {
      const auto* box = piece->GetNode().Get<Engine::BoxCollider>();
      ASSERT_TRUE(box);
      EXPECT_FALSE(box->IsInSimulation());
    }
    // The step between two floors equals the height of the lower one, so the pieces meet without
    // gap or overlap.
    EXPECT_FLOAT_EQ(builder.Floors()[1]->Position().y - builder.Floors()[0]->Position().y,
                    BuildingBuilder::PieceHeight(*builder.Floors()[0]));

    const Floor& floor = *builder.Floors()[1];
    for (int i = 0; i < 3; ++i) {
      EXPECT_FLOAT_EQ(floor.GetWindowPosition(i).x, container.Position().x - 2.0f + 2.0f * i);
      EXPECT_FALSE(floor.Windows()[i]->IsOpen());
    }
    // The floor's extent is its wall: the robber in front of the facade is on it.
    const glm::vec3 inFront = floor.GetWindowPosition(1) + glm::vec3(0, 0, -0.8f);
    // Floors are numbered from one, so the floor at index 1 is number 2. The point lies 0.8 in
    // front of the window and still counts.
    EXPECT_EQ(builder.GetFloorNumber(inFront), 2);
    EXPECT_EQ(builder.Renderers().size(), 8u);
    // Painting skips null renderers, so a reference missing from a shipped prefab would go
    // unnoticed without this check.
    for (auto* renderer : builder.Renderers()) EXPECT_NE(renderer, nullptr);

    // Top of the range on the roof, bottom at street level above the ground volume.
    const auto& bounds = builder.HeightBounds();
    EXPECT_GT(bounds.max.y, builder.GetRoof()->Position().y);
    EXPECT_LT(bounds.max.z, 0.0f);  // in front of the facade
    EXPECT_LT(bounds.min.y, builder.Floors()[0]->Position().y);
    ASSERT_TRUE(builder.RoofSpeaker());
    EXPECT_TRUE(builder.RoofSpeaker()->GetAnimator());
    ASSERT_TRUE(builder.GetRoof()->Collider());
    EXPECT_FALSE(builder.GetRoof()->Collider()->IsEnabled());  // off until a run starts

    // The flags matter because the checks in the loop run only for boxes that are found. Without
    // them a basement lacking either volume would pass.
    bool finish = false, ground = false;
    std::vector<Engine::BoxCollider*> boxes;
    builder.GetBasement()->GetNode().GetAllInChildren(boxes);
    for (const auto* box : boxes) {
      if (box->GetNode().CompareTag("Finish")) {
        finish = true;
        EXPECT_TRUE(box->IsTrigger());
      }
      if (box->GetNode().CompareTag("Ground")) {
        ground = true;
        EXPECT_FALSE(box->IsTrigger());
      }
    }
    EXPECT_TRUE(finish);
    EXPECT_TRUE(ground);
    // Empties the builder so the next style does not start with pieces of this one.
    builder.Clear();
  }
}

TEST_F(ShippedBuildingTest, ShippedColoursPaintTheBuilding) {
  auto settings = database.Load<ColorsController::Settings>("settings/building_colors");
  // Level 2 must land on the second entry. With a single material it would wrap to the first, and
  // the index used below would be out of range.
  ASSERT_GE(settings->buildingMaterials.size(), 2u);
  Level::LevelInfo info;
  info.floors = 2;
  info.building = database.Load<Level::Building::BuildingInfo>("levels/buildings/brick");
  builder.Build(info);
  const ColorsController colors(*settings);
  colors.UpdateColors(builder.Renderers(), 2);
  for (const auto* renderer : builder.Renderers())
    EXPECT_EQ(renderer->GetSharedMaterial(), settings->buildingMaterials[1]);
  // Only the accents are painted: the style's own skin and the panes keep their materials.
  const Engine::Node* closed = builder.Floors()[0]->Windows()[0]->GetNode().FindChild("Closed");
  ASSERT_TRUE(closed);
  const Engine::Node* pane = closed->FindChild("Pane");
  ASSERT_TRUE(pane && pane->Get<Engine::MeshRenderer>());
  // Pointers can be compared because the prefabs and this check load through the same database.
  EXPECT_EQ(pane->Get<Engine::MeshRenderer>()->GetSharedMaterial(),
            database.Load<Engine::Material>("materials/window_dark"));
  const Engine::Node* pier = builder.Floors()[0]->GetNode().FindChild("Pier 0");
  ASSERT_TRUE(pier && pier->Get<Engine::MeshRenderer>());
  EXPECT_EQ(pier->Get<Engine::MeshRenderer>()->GetSharedMaterial(),
            database.Load<Engine::Material>("materials/brick"));
}
