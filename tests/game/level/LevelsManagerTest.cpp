/*
 * Checks how a level number becomes a place in the level sets, and how that number is loaded,
 * advanced and saved. The sets are played through once in order, after which play cycles over the
 * sets from index skipSets onward. Two independent routes to the same answer are compared: direct
 * placement by SetLevel and FindSet, and stepping one level at a time. The saved number lives in
 * the fixture's store, which a test has to fill before Initialize reads it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "LevelAssetsFixture.h"
#include "game/level/LevelsManager.h"

using Level::LevelsManager;
using Level::LevelsSet;
using Others::DataSaver;

namespace {

// Sets of the given lengths; each level's floor count is its own 1-based number within its
// set plus 100 x the set's index, so a level record tells where it came from.
LevelsManager::Settings MakeSettings(std::vector<int> lengths, int skipSets) {
  LevelsManager::Settings settings;
  settings.skipSets = skipSets;
  for (std::size_t s = 0; s < lengths.size(); ++s) {
    auto set = std::make_shared<LevelsSet>();
    set->levels.resize(static_cast<std::size_t>(lengths[s]));
    // The second level of the second set gets 1 * 100 + 1 + 1 = 102 floors. Values stay distinct
    // as long as no set has more than 100 levels.
    for (int i = 0; i < lengths[s]; ++i)
      set->levels[static_cast<std::size_t>(i)].floors = static_cast<int>(s) * 100 + i + 1;
    settings.sets.push_back(std::move(set));
  }
  return settings;
}

// The placement of `level` by walking the sets one level at a time from level 1.
std::pair<int, int> Walk(const std::vector<int>& lengths, int skipSets, int level) {
  int set = 0, index = 0;
  for (int l = 1; l < level; ++l) {
    // With lengths {3, 2} and skipSets 1, level 4 is (1, 0) and level 5 is (1, 1); one more step
    // runs off the last set, so level 6 returns to (1, 0). Lengths must be at least 1, since a set
    // of length 0 would still use up one level here, and skipSets must be a valid set index.
    if (++index >= lengths[static_cast<std::size_t>(set)]) {
      index = 0;
      if (++set >= static_cast<int>(lengths.size())) set = skipSets;
    }
  }
  return {set, index};
}

struct LevelsManagerTest : LevelTest::LevelAssetsFixture {
  LevelsManager Started(std::vector<int> lengths, int skipSets) {
    // Anything a test wants loaded has to be in the store by now, because Initialize takes the
    // starting level from it.
    LevelsManager manager(MakeSettings(std::move(lengths), skipSets));
    manager.Initialize();
    return manager;
  }
};

}  // namespace

TEST_F(LevelsManagerTest, FindSetPlacesLevelsOfTheTwoSetExample) {
  struct Case {
    int skipSets, level, set, index;
  };
  // With skipSets 1 only the second set repeats, so levels 4, 6 and 8 share a place. With skipSets
  // 0 all five levels repeat: level 8 is level 3 again, at (0, 2).
  const Case cases[] = {
      {1, 1, 0, 0}, {1, 3, 0, 2}, {1, 4, 1, 0}, {1, 5, 1, 1}, {1, 6, 1, 0},
      {1, 7, 1, 1}, {1, 8, 1, 0}, {0, 6, 0, 0}, {0, 8, 0, 2}, {0, 9, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "skipSets " << c.skipSets << " level " << c.level);
    LevelsManager manager(MakeSettings({3, 2}, c.skipSets));
    manager.SetLevel(c.level);
    manager.FindSet();
    EXPECT_EQ(manager.SetIndex(), c.set);
    EXPECT_EQ(manager.LevelIndex(), c.index);
    EXPECT_EQ(manager.Info().floors, c.set * 100 + c.index + 1);
    // Comparing addresses shows that CurrentSet refers to the very set held in the settings, not
    // to a copy.
    EXPECT_EQ(&manager.CurrentSet(), manager.GetSettings().sets[static_cast<std::size_t>(c.set)].get());
  }
}

TEST_F(LevelsManagerTest, FindSetAgreesWithRepeatedNextLevel) {
  const std::pair<std::vector<int>, int> configurations[] = {
      {{3, 2}, 1}, {{3, 2}, 0}, {{4, 1, 3}, 2}, {{1}, 0}, {{2, 5, 1, 3}, 1}};
  for (const auto& [lengths, skipSets] : configurations) {
    SCOPED_TRACE(testing::Message() << lengths.size() << " sets, skipSets " << skipSets);
    // The previous walker ended at level 201 and saved it. Without clearing the store, the next
    // one would start there instead of at level 1.
    store->DeleteAll();
    LevelsManager walker = Started(lengths, skipSets);
    for (int level = 1; level <= 200; ++level) {
      // A fresh manager for each level proves that FindSet needs only the number, not the places
      // visited before it.
      LevelsManager placed(MakeSettings(lengths, skipSets));
      placed.SetLevel(level);
      placed.FindSet();
      ASSERT_EQ(walker.Level(), level);
      ASSERT_EQ(placed.SetIndex(), walker.SetIndex()) << "level " << level;
      ASSERT_EQ(placed.LevelIndex(), walker.LevelIndex()) << "level " << level;
      walker.NextLevel();
    }
    // Far beyond a walk's reach the cycle arithmetic still agrees with walking.
    for (int level : {10007, 1000003}) {
      LevelsManager placed(MakeSettings(lengths, skipSets));
      placed.SetLevel(level);
      placed.FindSet();
      // For sets of 2, 5, 1 and 3 levels with skipSets 1, the cycle starts at level 3 and is 9
      // long. Level 1000003 is 1000000 levels into it, remainder 1, which gives (1, 1).
      EXPECT_EQ(std::make_pair(placed.SetIndex(), placed.LevelIndex()), Walk(lengths, skipSets, level))
          << level;
    }
  }
}

TEST_F(LevelsManagerTest, NextLevelSavesTheNumberAtOnce) {
  store->SetString("LevelKey", DataSaver::Encrypt("5"));
  LevelsManager manager = Started({3, 2}, 1);
  ASSERT_EQ(manager.SetIndex(), 1);
  ASSERT_EQ(manager.LevelIndex(), 1);
  // A step count above zero is needed to show that NextLevel starts the new level at step 0.
  manager.SetStep(2);
  manager.NextLevel();
  EXPECT_EQ(manager.Level(), 6);
  EXPECT_EQ(manager.Step(), 0);
  EXPECT_EQ(manager.SetIndex(), 1);
  EXPECT_EQ(manager.LevelIndex(), 0);
  EXPECT_EQ(store->GetString("LevelKey", ""), "36");
  // A second store opened on the same file sees the new number only if it has already been written
  // out, not just kept in memory.
  EXPECT_EQ(Engine::KeyValueStore(store->File()).GetString("LevelKey", ""), "36");
}

TEST_F(LevelsManagerTest, SavedLevelIsPlacedAtStartUp) {
  struct Case {
    const char* what;
    std::string stored;
    int level, set, index;
  };
  // Text that cannot be decoded or parsed, and numbers below 1, fall back to level 1. The largest
  // int must be placed without overflow: 2147483647 is 2147483643 levels past level 4, an odd
  // distance, so it lands on index 1.
  const Case cases[] = {
      {"fresh install", "", 1, 0, 0},
      {"level 100", DataSaver::Encrypt("100"), 100, 1, 0},  // 4,5 | 6,7 | ...: even numbers -> 0
      {"unreadable hex", "31G", 1, 0, 0},
      {"not a number", DataSaver::Encrypt("ab"), 1, 0, 0},
      {"zero", DataSaver::Encrypt("0"), 1, 0, 0},
      {"negative", DataSaver::Encrypt("-3"), 1, 0, 0},
      {"the largest number", DataSaver::Encrypt("2147483647"), 2147483647, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    store->SetString("LevelKey", c.stored);
    LevelsManager manager = Started({3, 2}, 1);
    EXPECT_EQ(manager.Level(), c.level);
    EXPECT_EQ(manager.SetIndex(), c.set);
    EXPECT_EQ(manager.LevelIndex(), c.index);
  }
  // 99 NextLevel calls from level 1 land where a saved 100 is placed.
  store->SetString("LevelKey", "");
  LevelsManager walker = Started({3, 2}, 1);
  for (int i = 0; i < 99; ++i) walker.NextLevel();
  EXPECT_EQ(walker.Level(), 100);
  EXPECT_EQ(walker.SetIndex(), 1);
  EXPECT_EQ(walker.LevelIndex(), 0);
}

TEST_F(LevelsManagerTest, StepsAndResetLeaveTheLevelAlone) {
  store->SetString("LevelKey", DataSaver::Encrypt("4"));
  LevelsManager manager = Started({3, 2}, 1);
  manager.SetStepsToComplete(2);
  EXPECT_FALSE(manager.NextStep());
  EXPECT_FLOAT_EQ(manager.Progression(), 0.5f);
  EXPECT_TRUE(manager.NextStep());
  manager.Reset();
  EXPECT_EQ(manager.Step(), 0);
  EXPECT_EQ(manager.Level(), 4);
  EXPECT_EQ(manager.SetIndex(), 1);
  EXPECT_EQ(manager.LevelIndex(), 0);
  EXPECT_EQ(store->GetString("LevelKey", ""), DataSaver::Encrypt("4"));  // a lost run saves nothing
}

TEST_F(LevelsManagerTest, SettingsWithoutLevelsDoNotCrash) {
  // In {2, 0} the first set does have levels, yet level 5 still gives the empty record: one set
  // without levels is enough.
  for (auto lengths : {std::vector<int>{}, std::vector<int>{0}, std::vector<int>{2, 0}}) {
    LevelsManager manager(MakeSettings(lengths, 0));
    manager.SetLevel(5);
    manager.FindSet();
    EXPECT_EQ(manager.Info().floors, 0);  // the empty record, not a bad reference
    EXPECT_TRUE(manager.CurrentSet().levels.empty());
    manager.NextLevel();
  }
}

// A level opened directly (a designer, the bot) plays in place of the saved one; the save
// moves only when a win there passes the player's own progress.
TEST_F(LevelsManagerTest, StartLevelLeavesTheSaveUnlessAWinPassesIt) {
  struct Case {
    const char* what;
    std::string stored;
    int start;
    int wins;
    const char* savedAfter;  // hex of the stored number after the wins
  };
  // A win saves the new level only if it is higher than the saved one. From a save of 4, starting
  // at 3, the first win reaches 4 and changes nothing; the second reaches 5 and is stored as "35".
  const Case cases[] = {
      {"an earlier level won twice", DataSaver::Encrypt("10"), 3, 2, "3130"},
      {"the saved level itself won", DataSaver::Encrypt("10"), 10, 1, "3131"},
      {"a later level won", DataSaver::Encrypt("10"), 12, 1, "3133"},
      {"up to the save and past it", DataSaver::Encrypt("4"), 3, 2, "35"},
      {"no save yet", "", 5, 1, "36"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    store->SetString("LevelKey", c.stored);
    LevelsManager manager(MakeSettings({3, 2}, 1));
    // The start level has to be set before Initialize, which then places it instead of the saved
    // level.
    manager.SetStartLevel(c.start);
    manager.Initialize();
    EXPECT_EQ(manager.Level(), c.start);
    EXPECT_EQ(&manager.Info(), &manager.GetSettings().sets[manager.SetIndex()]->levels[manager.LevelIndex()]);
    for (int i = 0; i < c.wins; ++i) manager.NextLevel();
    EXPECT_EQ(manager.Level(), c.start + c.wins);
    EXPECT_EQ(store->GetString("LevelKey", ""), c.savedAfter);
  }
}
