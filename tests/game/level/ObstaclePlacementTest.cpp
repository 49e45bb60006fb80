// Placing a level's layout on the shipped building: which windows open, what goes where and
// in which order, the officers' facing, pooling across levels, and records the building
// cannot hold.
#include <gtest/gtest.h>

#include <string>

#include "ObstacleFixture.h"
#include "engine/assets/AssetError.h"
#include "engine/core/Log.h"
#include "game/level/LevelsManager.h"
#include "game/level/LevelsSet.h"
#include "game/level/building/Window.h"
#include "game/level/obstacles/Addition.h"
#include "game/obstacles/helicopter/Helicopter.h"
#include "game/obstacles/loot/Bonus.h"
#include "game/obstacles/police/Police.h"

namespace {

using Gameplay::Obstacles::Bonus;
using Gameplay::Obstacles::Helicopter;
using Gameplay::Obstacles::Police;
using Level::AdditionType;
using ObstacleTest::Record;

// The tests load a layout into the fixture's controller and read back its two lists, Additions and
// Helicopters. Windows are numbered 0 left, 1 middle, 2 right, and floors from 1, as in the
// records.
class ObstaclePlacementTest : public ObstacleTest::ObstacleFixture {
 protected:
  // The checked at() makes a wrong window number throw and fail the test instead of reading past
  // the list.
  bool IsOpen(int floor, int window) { return FloorAt(floor).Windows().at(window)->IsOpen(); }
  // The group tells what kind of pooled object was placed, which also works for rooms and air
  // conditioners, for which these tests use no class of their own.
  const std::string& GroupAt(std::size_t index) { return controller.Additions().at(index)->Group(); }
};

// An opened window adds two objects, the room behind it and then its occupant; an air conditioner
// adds one and keeps its window shut. That makes 2 + 1 = 3 here, in window order.
TEST_F(ObstaclePlacementTest, OfficerAndAirConditionerOnOneFloor) {
  LoadLevel(6, {Record(4, AdditionType::PoliceLeft, AdditionType::None, AdditionType::AirConditioner)});

  EXPECT_TRUE(IsOpen(4, 0));
  EXPECT_FALSE(IsOpen(4, 1));
  EXPECT_FALSE(IsOpen(4, 2));
  ASSERT_EQ(controller.Additions().size(), 3u);
  EXPECT_EQ(GroupAt(0), settings->room->Name());
  // The officer is itself a pool object, so a cast finds it and gives null for any other kind.
  // Loot is looked up on the node instead.
  auto* police = dynamic_cast<Police*>(controller.Additions()[1]);
  ASSERT_TRUE(police);
  EXPECT_EQ(police->direction, -1);
  EXPECT_EQ(GroupAt(2), "AirConditioner");

  const glm::vec3 left = FloorAt(4).GetWindowPosition(0);
  const glm::vec3 right = FloorAt(4).GetWindowPosition(2);
  // The room and the officer both stand exactly at the window's position.
  for (int i = 0; i < 2; ++i) {
    const glm::vec3 at = controller.Additions()[i]->Position();
    EXPECT_NEAR(at.x, left.x, 1e-4f);
    EXPECT_NEAR(at.y, left.y, 1e-4f);
    EXPECT_NEAR(at.z, left.z, 1e-4f);
  }
  // Only x and y are compared for the air conditioner; its depth is not pinned by this test.
  EXPECT_NEAR(controller.Additions()[2]->Position().x, right.x, 1e-4f);
  EXPECT_NEAR(controller.Additions()[2]->Position().y, right.y, 1e-4f);
  for (Pool::PoolObject* object : controller.Additions()) {
    EXPECT_EQ(object->GetNode().Parent(), &additions);
    EXPECT_TRUE(object->GetNode().ActiveInHierarchy());
  }
  EXPECT_TRUE(controller.Helicopters().empty());
}

// Every round loads a new level into the same controller. The expected counts are per level and
// not running totals, so they also show that the previous layout is gone: after the air
// conditioner's 1, PoliceRight must give 2, not 3.
TEST_F(ObstaclePlacementTest, EachWindowTypeOpensOrNotAndPlacesItsOccupant) {
  struct Case {
    AdditionType type;
    bool opens;
    std::size_t placed;  // objects added to the additions list
  };
  const Case cases[] = {
      {AdditionType::None, false, 0},       {AdditionType::AirConditioner, false, 1},
      {AdditionType::PoliceRight, true, 2}, {AdditionType::PoliceLeft, true, 2},
      {AdditionType::Bonus, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(Level::AdditionTypeName(c.type)));
    // The rule is checked by itself here and through the real window below, so the two cannot
    // drift apart unnoticed.
    EXPECT_EQ(Level::ObstaclesController::CanOpenWindow(c.type), c.opens);
    LoadLevel(3, {Record(2, AdditionType::None, c.type, AdditionType::None)});
    EXPECT_EQ(IsOpen(2, 1), c.opens);
    EXPECT_FALSE(IsOpen(2, 0));
    ASSERT_EQ(controller.Additions().size(), c.placed);
    // Index 0 is the room, so the occupant of an opened window is at index 1.
    if (c.type == AdditionType::Bonus) {
      EXPECT_TRUE(controller.Additions()[1]->GetNode().Get<Bonus>());
    }
    if (c.type == AdditionType::PoliceRight) {
      auto* police = dynamic_cast<Police*>(controller.Additions()[1]);
      ASSERT_TRUE(police);
      EXPECT_EQ(police->direction, 1);
    }
  }
  // Kept out of the table because a helicopter goes into its own list and adds nothing to
  // Additions.
  EXPECT_FALSE(Level::ObstaclesController::CanOpenWindow(AdditionType::Helicopter));
}

// The slot has no effect on a helicopter's place: all three slots lead to the same point, and none
// of the windows opens.
TEST_F(ObstaclePlacementTest, HelicoptersHoverInFrontOfTheirFloorWhicheverSlot) {
  LoadLevel(5, {Record(3, AdditionType::Helicopter, AdditionType::Helicopter, AdditionType::Helicopter)});

  ASSERT_EQ(controller.Helicopters().size(), 3u);
  EXPECT_TRUE(controller.Additions().empty());
  for (int window = 0; window < 3; ++window) EXPECT_FALSE(IsOpen(3, window));
  // The x comes from the floor and the height from the floor plus lightYOffset, but
  // helicopterZOffset is used as the depth itself and is not added to the floor's.
  const glm::vec3 floor = FloorAt(3).Position();
  for (Helicopter* helicopter : controller.Helicopters()) {
    EXPECT_NEAR(helicopter->Position().x, floor.x, 1e-4f);
    EXPECT_NEAR(helicopter->Position().y, floor.y + settings->lightYOffset, 1e-4f);
    EXPECT_NEAR(helicopter->Position().z, settings->helicopterZOffset, 1e-4f);
    EXPECT_EQ(helicopter->CurrentPhase(), Helicopter::Phase::Waiting);
  }
  // The next one to wake is an index into Helicopters, starting at the highest and counting down:
  // three helicopters give 2.
  EXPECT_EQ(controller.NextHelicopter(), 2);
}

// Authored on floors 9, 2, 5, 5. Sorted, they place 1 object on floor 2, then 2 + 1 on floor 5,
// then 1 on floor 9, five in all.
TEST_F(ObstaclePlacementTest, RecordsArePlacedInFloorOrderAndOneFloorKeepsItsOrder) {
  LoadLevel(10, {Record(9, AdditionType::AirConditioner, AdditionType::None, AdditionType::None),
                 Record(2, AdditionType::AirConditioner, AdditionType::None, AdditionType::None),
                 Record(5, AdditionType::None, AdditionType::Bonus, AdditionType::None),
                 Record(5, AdditionType::AirConditioner, AdditionType::None, AdditionType::None)});

  ASSERT_EQ(controller.Additions().size(), 5u);
  // The left window's height stands for the whole floor, so the checks below rely on a floor's
  // windows sharing one height, even for the loot in the middle window.
  const float floor2 = FloorAt(2).GetWindowPosition(0).y;
  const float floor5 = FloorAt(5).GetWindowPosition(0).y;
  const float floor9 = FloorAt(9).GetWindowPosition(0).y;
  EXPECT_NEAR(controller.Additions()[0]->Position().y, floor2, 1e-4f);
  // Floor 5: the room and loot of the first record, then the second record's air conditioner.
  EXPECT_EQ(GroupAt(1), settings->room->Name());
  EXPECT_TRUE(controller.Additions()[2]->GetNode().Get<Bonus>());
  EXPECT_EQ(GroupAt(3), "AirConditioner");
  for (int i = 1; i < 4; ++i) EXPECT_NEAR(controller.Additions()[i]->Position().y, floor5, 1e-4f);
  EXPECT_NEAR(controller.Additions()[4]->Position().y, floor9, 1e-4f);
}

// The officer and its room are two objects, yet a single line is expected, ending in the window
// number and the type name.
TEST_F(ObstaclePlacementTest, EachPlacedObjectIsLoggedWithFloorWindowAndType) {
  // Must exist before LoadLevel, or the lines written during placement would be missed.
  Engine::LogCapture log;
  LoadLevel(3, {Record(2, AdditionType::None, AdditionType::PoliceRight, AdditionType::None)});

  int lines = 0;
  for (const Engine::LogEntry& entry : log.Entries()) {
    if (entry.level != Engine::LogLevel::Info) continue;
    ++lines;
    const std::string suffix = " 1 PoliceRight";
    // Stops the test before the subtraction below could wrap around on a message shorter than the
    // suffix, which would make substr throw.
    ASSERT_GE(entry.message.size(), suffix.size());
    EXPECT_EQ(entry.message.substr(entry.message.size() - suffix.size()), suffix) << entry.message;
  }
  // Also keeps the loop from passing without having checked a single line.
  EXPECT_EQ(lines, 1);
}

TEST_F(ObstaclePlacementTest, AnEmptyLayoutPlacesNothing) {
  LoadLevel(4, {});
  EXPECT_TRUE(controller.Additions().empty());
  EXPECT_TRUE(controller.Helicopters().empty());
  // A negative index means that no helicopter is left to wake.
  EXPECT_LT(controller.NextHelicopter(), 0);
  // With the run going and the robber at ground level, nothing but the empty list keeps this frame
  // from waking a helicopter.
  ticker.running = true;
  robber.SetPosition({0.0f, 0.0f, -0.8f});
  loop.Step(kFrame);  // Tick with nothing to wake
  EXPECT_EQ(additions.ChildCount(), 0u);
}

// Floor 2 gives two rooms, an officer, loot and an air conditioner, and floor 4 a helicopter: six
// pooled objects that the second layout needs again in the same numbers.
TEST_F(ObstaclePlacementTest, ClearGivesEverythingBackAndTheNextLevelReusesIt) {
  LoadLevel(6, {Record(2, AdditionType::PoliceRight, AdditionType::Bonus, AdditionType::AirConditioner),
                Record(4, AdditionType::Helicopter, AdditionType::None, AdditionType::None)});
  // A copy of the pointers, because Clear empties the controller's lists. The objects themselves
  // live on in the pool and can still be inspected afterwards.
  std::vector<Pool::PoolObject*> placed = controller.Additions();
  placed.push_back(controller.Helicopters()[0]);

  controller.Reset();
  controller.Clear();
  EXPECT_TRUE(controller.Additions().empty());
  EXPECT_TRUE(controller.Helicopters().empty());
  EXPECT_LT(controller.NextHelicopter(), 0);
  for (Pool::PoolObject* object : placed) {
    EXPECT_TRUE(object->IsInPool());
    EXPECT_FALSE(object->GetNode().ActiveInHierarchy());
  }

  // The same kinds again, the officer now at a right-hand window facing the other way.
  const std::size_t created = pool.CreatedCount();
  Build(6);
  controller.Load(builder.Floors(),
                  {Record(3, AdditionType::Bonus, AdditionType::AirConditioner, AdditionType::PoliceLeft),
                   Record(5, AdditionType::Helicopter, AdditionType::None, AdditionType::None)});
  EXPECT_EQ(pool.CreatedCount(), created);
  ASSERT_EQ(controller.Additions().size(), 5u);
  // The order is room, loot, air conditioner, room, officer, which puts the officer last, at index
  // 4.
  auto* police = dynamic_cast<Police*>(controller.Additions()[4]);
  ASSERT_TRUE(police);
  // The pooled officer faced right, 1, in the first level, so -1 shows that the facing is set
  // again on reuse.
  EXPECT_EQ(police->direction, -1);
  EXPECT_FALSE(police->IsActive());
  const glm::vec3 window = FloorAt(3).GetWindowPosition(2);
  EXPECT_NEAR(police->Position().x, window.x, 1e-4f);
  EXPECT_NEAR(police->Position().y, window.y, 1e-4f);
  EXPECT_EQ(controller.NextHelicopter(), 0);
}

// Records made in code don't pass the level-set loader, which would refuse these floors, so the
// controller has to check the range itself. With three floors, 0 and 4 fall outside; each costs
// one error, and the record between them is still placed.
TEST_F(ObstaclePlacementTest, RecordsOutsideTheBuildingAreSkippedWithAnError) {
  Engine::LogCapture log;
  LoadLevel(3, {Record(0, AdditionType::Bonus, AdditionType::None, AdditionType::None),
                Record(2, AdditionType::AirConditioner, AdditionType::None, AdditionType::None),
                Record(4, AdditionType::Helicopter, AdditionType::None, AdditionType::None)});

  ASSERT_EQ(controller.Additions().size(), 1u);
  EXPECT_EQ(GroupAt(0), "AirConditioner");
  EXPECT_TRUE(controller.Helicopters().empty());
  int errors = 0;
  for (const Engine::LogEntry& entry : log.Entries()) errors += entry.level == Engine::LogLevel::Error;
  EXPECT_EQ(errors, 2);
}

// The window must not open onto nothing: without a template there is no room either, and the rest
// of the record is placed as usual.
TEST_F(ObstaclePlacementTest, ATypeWithoutATemplateLeavesItsWindowClosedAndEmpty) {
  // A copy, so that removing the pair leaves the fixture's loaded settings as they are.
  Level::ObstaclesController::Settings withoutLoot = *settings;
  std::erase_if(withoutLoot.additionTypePairs,
                [](const Level::AdditionTypePair& pair) { return pair.type == AdditionType::Bonus; });
  // The assignment replaces the controller the fixture had set up, so the scene and the character
  // have to be given again, and Initialize run, before a level is loaded.
  controller = Level::ObstaclesController(withoutLoot);
  controller.SetScene(scene);
  controller.SetCharacter(&character);
  controller.Initialize();

  Engine::LogCapture log;
  LoadLevel(3, {Record(2, AdditionType::Bonus, AdditionType::None, AdditionType::AirConditioner)});
  EXPECT_FALSE(IsOpen(2, 0));
  ASSERT_EQ(controller.Additions().size(), 1u);
  EXPECT_EQ(GroupAt(0), "AirConditioner");
  // Guards the front() calls below, which are undefined on an empty list.
  ASSERT_FALSE(log.Entries().empty());
  // Windows are handled from left to right, so the missing loot on the left is logged before the
  // line for the air conditioner on the right.
  EXPECT_EQ(log.Entries().front().level, Engine::LogLevel::Error);
  EXPECT_NE(log.Entries().front().message.find("Bonus"), std::string::npos);
}

// Initialize finds the container and builds the map from type to template. None has no entry,
// which is how an empty slot stays empty.
TEST_F(ObstaclePlacementTest, InitializeFindsTheAdditionsContainerAndMapsEveryShippedType) {
  EXPECT_EQ(controller.Container(), &additions);
  for (AdditionType type : {AdditionType::AirConditioner, AdditionType::PoliceRight, AdditionType::PoliceLeft,
                            AdditionType::Helicopter, AdditionType::Bonus})
    EXPECT_TRUE(controller.TemplateFor(type)) << Level::AdditionTypeName(type);
  EXPECT_FALSE(controller.TemplateFor(AdditionType::None));
}

}  // namespace

namespace {

// Start-up check of the shipped levels against the shipped settings, and of a layout that
// uses a type the settings lack.
class ObstacleLayoutCheckTest : public ObstacleTest::ObstacleFixture {};

// The check reports a problem by throwing, so returning normally is the whole result.
TEST_F(ObstacleLayoutCheckTest, ShippedLevelsFindATemplateForEveryType) {
  auto levels = database.Load<Level::LevelsManager::Settings>("settings/levels");
  EXPECT_NO_THROW(Level::ObstaclesController::CheckLayouts(*settings, levels->sets));
}

// The null first set is passed over but still counted, and positions in the message start at 1:
// the record at index 1 of the list's second entry is reported as level 2 of level set 2.
TEST_F(ObstacleLayoutCheckTest, AMissingTypeNamesTheSettingsFileAndWhereItIsUsed) {
  Level::ObstaclesController::Settings withoutLoot = *settings;
  std::erase_if(withoutLoot.additionTypePairs,
                [](const Level::AdditionTypePair& pair) { return pair.type == Level::AdditionType::Bonus; });
  auto set = std::make_shared<Level::LevelsSet>();
  // The first level keeps its defaults and has no obstacles, so the check has to go past it to
  // find the fault.
  set->levels.resize(2);
  set->levels[1].floors = 4;
  set->levels[1].obstacles = {ObstacleTest::Record(3, Level::AdditionType::None, Level::AdditionType::Bonus,
                                                   Level::AdditionType::None)};
  // Caught by hand because the message is examined piece by piece. An exception of another type
  // isn't caught here and fails the test.
  try {
    Level::ObstaclesController::CheckLayouts(withoutLoot, {nullptr, set});
    ADD_FAILURE() << "expected an AssetError";
  } catch (const Engine::Assets::AssetError& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find("obstacles"), std::string::npos) << message;
    EXPECT_NE(message.find("/additionTypePairs"), std::string::npos) << message;
    EXPECT_NE(message.find("\"Bonus\""), std::string::npos) << message;
    EXPECT_NE(message.find("level 2 of level set 2"), std::string::npos) << message;
    EXPECT_NE(message.find("floor 3"), std::string::npos) << message;
  }
}

}  // namespace
