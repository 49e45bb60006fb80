// The level list the game ships, loaded with the real building and obstacle templates: the
// start-up checks pass over all of it, and every level leaves the robber a way down.
#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ObstacleFixture.h"
#include "game/level/AdditionType.h"
#include "game/level/FloorAdditionInfo.h"
#include "game/level/LevelsManager.h"
#include "game/level/LevelsSet.h"

using Level::AdditionType;

namespace {

class ShippedLevelsTest : public ObstacleTest::ObstacleFixture {
 protected:
  std::shared_ptr<const Level::LevelsManager::Settings> levels =
      database.Load<Level::LevelsManager::Settings>("settings/levels");

  template <typename F>
  void ForEachLevel(F&& check) {
    for (std::size_t set = 0; set < levels->sets.size(); ++set)
      for (std::size_t index = 0; index < levels->sets[set]->levels.size(); ++index) {
        SCOPED_TRACE("set " + std::to_string(set) + ", level " + std::to_string(index + 1));
        check(set, levels->sets[set]->levels[index]);
      }
  }
};

bool Hazard(AdditionType type) {
  return type == AdditionType::AirConditioner || type == AdditionType::PoliceLeft ||
         type == AdditionType::PoliceRight;
}

// Floor layouts bottom first (index 0 is floor 1); floors without a record are empty.
std::vector<std::array<AdditionType, 3>> Layout(const Level::LevelInfo& level) {
  std::vector<std::array<AdditionType, 3>> floors(static_cast<std::size_t>(std::max(level.floors, 0)));
  for (const Level::AdditionInfo& record : level.obstacles) {
    auto& slots = floors.at(static_cast<std::size_t>(record.floor - 1));
    for (int window = 0; window < 3; ++window) {
      const AdditionType type = record.info->Slot(window);
      if (type != AdditionType::None) slots[static_cast<std::size_t>(window)] = type;
    }
  }
  return floors;
}

}  // namespace

TEST_F(ShippedLevelsTest, EveryLevelPassesTheStartUpChecks) {
  EXPECT_NO_THROW(Level::ObstaclesController::CheckLayouts(*settings, levels->sets));
  std::set<const Level::Building::BuildingInfo*> styles;
  ForEachLevel([&](std::size_t, const Level::LevelInfo& level) {
    ASSERT_TRUE(level.building);
    styles.insert(level.building.get());
  });
  for (const Level::Building::BuildingInfo* style : styles)
    EXPECT_NO_THROW(Level::Building::BuildingBuilder::CheckTemplates(*style));
  EXPECT_GE(styles.size(), 3u);
}

TEST_F(ShippedLevelsTest, ATutorialPlayedOnceThenFourSetsOfFifteenOrMore) {
  ASSERT_GE(levels->sets.size(), 5u);
  EXPECT_EQ(levels->skipSets, 1);
  EXPECT_EQ(levels->sets[0]->levels.size(), 5u);
  std::size_t total = 0;
  for (std::size_t set = 1; set < levels->sets.size(); ++set) {
    EXPECT_GE(levels->sets[set]->levels.size(), 15u) << "set " << set;
    total += levels->sets[set]->levels.size();
  }
  EXPECT_GE(total + 5, 65u);
}

// Walking down from the roof, some slot of every floor is neither an air conditioner nor an
// officer and lies within one slot of a safe slot of the floor above (a slot is 2 m, and the
// robber steers 5 m a second while dropping a 3 m floor in 1.2 s); a helicopter's floor holds
// no other hazard, and no two helicopters are closer than three floors.
TEST_F(ShippedLevelsTest, EveryLevelLeavesASafeWayDown) {
  ForEachLevel([&](std::size_t, const Level::LevelInfo& level) {
    const auto floors = Layout(level);
    std::array<bool, 3> reachable{true, true, true};  // from the roof, any slot
    int lastHelicopter = 1000;                        // none above yet
    for (int f = static_cast<int>(floors.size()) - 1; f >= 0; --f) {
      const auto& slots = floors[static_cast<std::size_t>(f)];
      std::array<bool, 3> next{false, false, false};
      for (int s = 0; s < 3; ++s) {
        if (Hazard(slots[static_cast<std::size_t>(s)])) continue;
        for (int from = std::max(0, s - 1); from <= std::min(2, s + 1); ++from)
          if (reachable[static_cast<std::size_t>(from)]) next[static_cast<std::size_t>(s)] = true;
      }
      ASSERT_TRUE(next[0] || next[1] || next[2]) << "no safe slot on floor " << f + 1;
      reachable = next;
      if (std::find(slots.begin(), slots.end(), AdditionType::Helicopter) != slots.end()) {
        EXPECT_FALSE(std::any_of(slots.begin(), slots.end(), Hazard)) << "helicopter floor " << f + 1;
        EXPECT_GE(lastHelicopter - f, 3)
            << "helicopters on floors " << lastHelicopter + 1 << " and " << f + 1;
        lastHelicopter = f;
      }
    }
  });
}

// The sets grow harder: taller buildings, more obstacles, helicopters only from the second
// main set; a breather (shorter than the level before it) every fifth level.
TEST_F(ShippedLevelsTest, DifficultyRisesOverTheSetsWithBreathers) {
  double previousAverage = 0.0;
  for (std::size_t set = 1; set < levels->sets.size(); ++set) {
    SCOPED_TRACE("set " + std::to_string(set));
    const auto& list = levels->sets[set]->levels;
    double floors = 0.0;
    int helicopters = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
      floors += list[i].floors;
      for (const auto& slots : Layout(list[i]))
        helicopters += static_cast<int>(std::count(slots.begin(), slots.end(), AdditionType::Helicopter));
      if ((i + 1) % 5 == 0) {
        EXPECT_LT(list[i].floors, list[i - 1].floors) << "level " << i + 1;
      }
    }
    const double average = floors / static_cast<double>(list.size());
    EXPECT_GT(average, previousAverage);
    previousAverage = average;
    if (set == 1)
      EXPECT_EQ(helicopters, 0);
    else
      EXPECT_GT(helicopters, 0);
  }
  // The last set climbs to the tallest buildings (its last level is a breather, shorter).
  const auto& last = levels->sets.back()->levels;
  EXPECT_GE(std::max_element(last.begin(), last.end(),
                             [](const auto& a, const auto& b) { return a.floors < b.floors; })
                ->floors,
            20);
}
