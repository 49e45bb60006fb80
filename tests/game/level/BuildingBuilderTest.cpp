/*
 * Checks BuildingBuilder, which stacks a basement, floors and a roof from pooled pieces under a
 * container, tells which floor holds a point, and gives the pieces back on Clear. The test
 * basement is 4 high and floors stand 3 apart, so expected heights can be worked out by hand.
 * Tests build a level, read the pieces and derived points, then clear or build again while
 * watching the pool's counts. Bad templates are met in two ways: Build logs and goes on with what
 * it has, while CheckTemplates reports the file at fault.
 */
#include <gtest/gtest.h>

#include "BuildingFixture.h"
#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"
#include "engine/rope/RopeCollider.h"
#include "game/level/building/Basement.h"
#include "game/level/building/Floor.h"
#include "game/level/building/Roof.h"
#include "game/level/building/Window.h"
#include "game/obstacles/roof/RoofPolice.h"

using Level::Building::BuildingBuilder;
using Level::Building::Floor;

namespace {
struct BuildingBuilderTest : BuildingTest::BuildingFixture {
  // Counts only direct children that are switched on, so a pooled piece still parented here
  // doesn't count as standing.
  int ActivePieces() const {
    int count = 0;
    for (std::size_t i = 0; i < container.ChildCount(); ++i)
      count += container.Child(i)->ActiveSelf() ? 1 : 0;
    return count;
  }
};
}  // namespace

TEST_F(BuildingBuilderTest, StacksBasementFloorsAndRoofOnTheContainer) {
  struct Case {
    int floors;
    glm::vec3 base;
  };
  // Covers no floors, a moved container and a negative count, which must build the same as zero.
  const Case cases[] = {{0, {0, 0, 0}}, {1, {0, 0, 0}}, {10, {0, 0, 0}}, {3, {5, -2, 7}}, {-2, {0, 0, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.floors);
    // Set before Build, which places the pieces from the container's position. With base y -2 and
    // three floors, the floors stand at 2, 5 and 8 and the roof at 11.
    container.SetPosition(c.base);
    builder.Build(MakeLevel(c.floors));
    const int floors = c.floors > 0 ? c.floors : 0;
    ASSERT_EQ(builder.Floors().size(), static_cast<std::size_t>(floors));
    ASSERT_TRUE(builder.GetBasement());
    ASSERT_TRUE(builder.GetRoof());
    EXPECT_EQ(builder.GetBasement()->Position(), c.base);
    for (int k = 0; k < floors; ++k) {
      const Floor* floor = builder.Floors()[static_cast<std::size_t>(k)];
      EXPECT_EQ(floor->GetNode().Parent(), &container);
      // k counts from zero, so the first floor stands directly on the basement, 4 above the base,
      // and each later one 3 higher.
      EXPECT_FLOAT_EQ(floor->Position().y, c.base.y + 4 + 3 * k);
      EXPECT_FLOAT_EQ(floor->Position().x, c.base.x);
      EXPECT_FLOAT_EQ(floor->Position().z, c.base.z);
    }
    EXPECT_FLOAT_EQ(builder.GetRoof()->Position().y, c.base.y + 4 + 3 * floors);
    EXPECT_EQ(builder.GetRoof()->GetNode().Parent(), &container);
    // The range runs from the basement's win point up to the roof's start point.
    EXPECT_EQ(builder.HeightBounds().min, c.base + glm::vec3(0, 0.5f, -1));
    EXPECT_EQ(builder.HeightBounds().max, builder.GetRoof()->Position() + glm::vec3(0, 2, -0.5f));
    // Measured from the base alone, so it doesn't move with the number of floors.
    EXPECT_EQ(builder.FinishJumpPosition(), c.base + glm::vec3(1, 0.2f, -3));
    builder.Clear();
  }
}

TEST_F(BuildingBuilderTest, TenFloorsStandFromFourToThirtyOneWithTheRoofAtThirtyFour) {
  builder.Build(MakeLevel(10));
  EXPECT_FLOAT_EQ(builder.Floors().front()->Position().y, 4);
  // The tenth floor has k = 9: 4 + 3 * 9 = 31. The roof takes the next step, at 34.
  EXPECT_FLOAT_EQ(builder.Floors().back()->Position().y, 31);
  EXPECT_FLOAT_EQ(builder.GetRoof()->Position().y, 34);
}

TEST_F(BuildingBuilderTest, ClearPoolsEveryPieceAndTheNextBuildReusesThemWithWindowsClosed) {
  builder.Build(MakeLevel(3));
  // Leaves a changed state on every floor, so the later check proves that reuse closes the windows
  // again.
  for (Floor* floor : builder.Floors()) floor->OpenWindow(1);
  const std::size_t created = pool.CreatedCount();
  // One basement, three floors and one roof.
  EXPECT_EQ(created, 5u);
  builder.Clear();
  EXPECT_TRUE(builder.Floors().empty());
  EXPECT_EQ(ActivePieces(), 0);
  EXPECT_EQ(pool.IdleCount("TestFloor"), 3u);
  EXPECT_EQ(pool.IdleCount("TestBasement"), 1u);
  EXPECT_EQ(pool.IdleCount("TestRoof"), 1u);

  builder.Build(MakeLevel(2));
  EXPECT_EQ(pool.CreatedCount(), created);  // a warm rebuild makes nothing new
  // Two floors plus basement and roof; the third floor stays idle in the pool.
  EXPECT_EQ(ActivePieces(), 4);
  for (Floor* floor : builder.Floors())
    for (auto* window : floor->Windows()) EXPECT_FALSE(window->IsOpen());
  builder.Clear();
  builder.Clear();  // twice is harmless: nothing is queued twice
  // Back to three: the two floors that were used join the one left idle.
  EXPECT_EQ(pool.IdleCount("TestFloor"), 3u);
  EXPECT_EQ(pool.IdleCount("TestBasement"), 1u);
}

TEST_F(BuildingBuilderTest, BuildingAgainWithoutClearReplacesTheStandingBuilding) {
  builder.Build(MakeLevel(3));
  // The standing pieces have to be pooled before new ones are taken, or the second building would
  // need five more clones and ten pieces would be active.
  builder.Build(MakeLevel(3));
  EXPECT_EQ(ActivePieces(), 5);
  EXPECT_EQ(builder.Floors().size(), 3u);
  EXPECT_EQ(pool.CreatedCount(), 5u);
}

TEST_F(BuildingBuilderTest, FloorNumberIsTheLowestFloorWhoseWallHoldsThePointInXAndY) {
  builder.Build(MakeLevel(4));  // floors at y 4, 7, 10, 13; roof at 16; walls x -3..3
  struct Case {
    glm::vec3 position;
    int floor;
  };
  // Floors are numbered from 1, and 0 means that no floor holds the point. Height 11 lies in the
  // third floor's 10 to 13, and depths of -50 and 80 make no difference. At height 7 floors 1 and
  // 2 both include their shared edge, so the lower one wins.
  const Case cases[] = {
      {{0, 4.5f, 0.5f}, 1}, {{2.9f, 11, -50}, 3}, {{-1, 11, 80}, 3},
      {{0, 15.9f, 0}, 4},   {{0, 7, 0}, 1},  // on the face two floors share: the lower one
      {{0, 2, 0}, 0},                        // basement
      {{0, 17, 0}, 0},                       // roof
      {{3.5f, 8, 0}, 0},                     // beside the building
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.position.x << " " << c.position.y << " " << c.position.z);
    EXPECT_EQ(builder.GetFloorNumber(c.position), c.floor);
  }
  builder.Clear();
  builder.Build(MakeLevel(0));
  // With no floors even the points that matched before must give 0, so no bounds of the cleared
  // building are kept.
  for (const Case& c : cases) EXPECT_EQ(builder.GetFloorNumber(c.position), 0);
}

TEST_F(BuildingBuilderTest, OverlappingFloorsYieldTheLowerNumber) {
  // Walls 4 high on floors 3 apart span 4 to 8, 7 to 11 and 10 to 14. Height 7.5 lies in the first
  // two and gives 1, while 8.5 is only in the second and 13.5 only in the third.
  Write("prefabs/test/tall_floor",
        BuildingTest::FloorJson("TallFloor", 3, 4));  // walls reach 1 into the next
  Write(
      "levels/buildings/tall",
      R"({ "roof": "prefabs/test/roof", "floor": "prefabs/test/tall_floor", "basement": "prefabs/test/basement" })");
  builder.Build(MakeLevel(3, "levels/buildings/tall"));  // floors at 4, 7, 10
  EXPECT_EQ(builder.GetFloorNumber({0, 7.5f, 0}), 1);
  EXPECT_EQ(builder.GetFloorNumber({0, 8.5f, 0}), 2);
  EXPECT_EQ(builder.GetFloorNumber({0, 13.5f, 0}), 3);
}

TEST_F(BuildingBuilderTest, RenderersListRoofBasementThenTwoPerFloor) {
  builder.Build(MakeLevel(3));
  const auto renderers = builder.Renderers();
  // Roof, basement and two for each of three floors: 2 + 2 * 3 = 8.
  ASSERT_EQ(renderers.size(), 8u);
  EXPECT_EQ(renderers[0], builder.GetRoof()->GetNode().FindChild("Top")->Get<Engine::MeshRenderer>());
  EXPECT_EQ(renderers[1], builder.GetBasement()->GetNode().FindChild("Wall")->Get<Engine::MeshRenderer>());
  for (std::size_t k = 0; k < 3; ++k) {
    // Floor k fills slots 2 + 2k and 3 + 2k, so the last floor, k = 2, takes 6 and 7. Code that
    // picks renderers by index depends on this layout.
    EXPECT_EQ(renderers[2 + 2 * k], builder.Floors()[k]->Renderers()[0]);
    EXPECT_EQ(renderers[3 + 2 * k], builder.Floors()[k]->Renderers()[1]);
  }
  builder.Clear();
  builder.Build(MakeLevel(0));
  EXPECT_EQ(builder.Renderers().size(), 2u);
}

TEST_F(BuildingBuilderTest, RoofColliderAndSpeakerComeFromTheCurrentRoof) {
  // Before the first build there is no roof, so callers must expect null.
  EXPECT_EQ(builder.RoofSpeaker(), nullptr);
  builder.ActivateRoofCollider(true);  // nothing built yet: nothing to switch
  builder.Build(MakeLevel(2));
  ASSERT_TRUE(builder.RoofSpeaker());
  // The speaker has to belong to the roof that stands in the scene, not to the template it was
  // cloned from.
  EXPECT_TRUE(builder.RoofSpeaker()->GetNode().IsChildOf(builder.GetRoof()->GetNode()));
  Engine::RopeCollider* collider = builder.GetRoof()->Collider();
  ASSERT_TRUE(collider);
  builder.ActivateRoofCollider(false);
  EXPECT_FALSE(collider->IsEnabled());
  builder.ActivateRoofCollider(true);
  EXPECT_TRUE(collider->IsEnabled());
}

TEST_F(BuildingBuilderTest, WithoutAContainerThePiecesStandAtTheOriginAndAnErrorIsLogged) {
  container.SetActive(false);  // Find sees active objects only
  Engine::LogCapture log;
  // A builder of its own, since the container is looked up in Initialize and must be inactive by
  // then.
  BuildingBuilder orphan(scene);
  orphan.Initialize();
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "\"Building\""));
  orphan.Build(MakeLevel(2));
  ASSERT_EQ(orphan.Floors().size(), 2u);
  // Without a container the pieces become roots of the scene, and heights count from zero: the
  // second floor stands at 4 + 3 = 7.
  EXPECT_EQ(orphan.GetBasement()->GetNode().Parent(), nullptr);
  EXPECT_EQ(orphan.Floors()[1]->Position(), glm::vec3(0, 7, 0));
}

TEST_F(BuildingBuilderTest, TemplatesOfTheWrongKindBuildWhatTheyCanAndLog) {
  // Can be pooled and has a box, but is neither a Floor nor a Roof, so the pool can't hand it out
  // as either.
  Write("prefabs/test/plain",
        R"({ "name": "Plain", "components": [ { "type": "PoolObject" }, { "type": "BoxCollider" } ] })");
  Write(
      "levels/buildings/broken",
      R"({ "roof": "prefabs/test/plain", "floor": "prefabs/test/plain", "basement": "prefabs/test/basement" })");
  Engine::LogCapture log;
  builder.Build(MakeLevel(3, "levels/buildings/broken"));
  EXPECT_TRUE(builder.Floors().empty());
  // The basement's template is sound, so that piece still stands while floors and roof are
  // missing.
  EXPECT_EQ(builder.GetRoof(), nullptr);
  EXPECT_EQ(builder.RoofSpeaker(), nullptr);
  EXPECT_GT(log.Count(Engine::LogLevel::Error), 0);
  EXPECT_EQ(builder.HeightBounds().min, glm::vec3(0, 0.5f, -1));
  EXPECT_EQ(builder.HeightBounds().max, glm::vec3(0, 4, 0));  // the top of the basement
  // With no roof standing, switching its collider and clearing must both pass without effect on
  // the missing pieces.
  builder.ActivateRoofCollider(true);
  builder.Clear();
}

TEST_F(BuildingBuilderTest, TemplateCheckNamesTheFileOfABadPiece) {
  EXPECT_NO_THROW(BuildingBuilder::CheckTemplates(*MakeLevel(1).building));
  struct Case {
    const char* what;
    const char* roof;  // written as prefabs/test/bad and used as the roof
    const char* message;
  };
  // The first row lacks the Roof component itself. The second has it with all its references
  // filled, so only the missing BoxCollider can be the cause of the message.
  const Case cases[] = {
      {"no Roof component", R"({ "name": "Bad", "components": [ { "type": "BoxCollider" } ] })",
       "prefabs/test/bad.json: /components: a building's roof template needs a \"Roof\" component"},
      {"no BoxCollider",
       R"({ "name": "Bad", "components": [ { "type": "Roof", "startPoint": "@", "collider": "@:RopeCollider", "speaker": "@:RoofPolice" },
           { "type": "RopeCollider" }, { "type": "Animator" }, { "type": "RoofPolice", "animator": "@:Animator", "dialoguePoint": "@" } ] })",
       "prefabs/test/bad.json: /components: a building's roof template needs a \"BoxCollider\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both rows write to the same path, so each gets a new database and can't be served a prefab
    // loaded for the row before.
    Engine::Assets::AssetDatabase fresh(root, &registry);
    // Has to come before the Load below, which asks for a game asset type.
    Game::RegisterGameAssetLoaders(fresh);
    Write("prefabs/test/bad", c.roof);
    Write(
        "levels/buildings/bad",
        R"({ "roof": "prefabs/test/bad", "floor": "prefabs/test/floor", "basement": "prefabs/test/basement" })");
    auto style = fresh.Load<Level::Building::BuildingInfo>("levels/buildings/bad");
    const std::string message = ErrorOf([&] { BuildingBuilder::CheckTemplates(*style); });
    // Matched as a part of the message, so text before or after the expected words doesn't matter.
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
}
