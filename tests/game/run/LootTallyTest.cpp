// The loot tally on its own: the haul counts picks only during an attempt, a bank adds it to
// the saved total, and a saved total that is not a sensible count reads as none.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "engine/storage/KeyValueStore.h"
#include "game/character/states/PickBonusState.h"
#include "game/foundation/DataSaver.h"
#include "game/run/LootTally.h"

namespace {

using Controllers::LootTally;
using Gameplay::Character::FSM::PickBonusState;
using Others::DataSaver;

// Gives each test its own save.json in a temporary folder named from the process id and the test
// name, so runs side by side do not share a save. The tally under test reaches that file through
// the store installed in DataSaver, and its picks come from raising the same static event that
// PickBonusState exposes.
struct LootTallyTest : testing::Test {
  std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                 ("rappel-loot-" + std::to_string(::getpid()) + "-" +
                                  testing::UnitTest::GetInstance()->current_test_info()->name());
  std::unique_ptr<Engine::KeyValueStore> store;
  void SetUp() override {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    store = std::make_unique<Engine::KeyValueStore>(folder / "save.json");
    DataSaver::SetStore(store.get());
  }
  // DataSaver was handed a raw pointer, so it is cleared before the store it points to is freed.
  void TearDown() override {
    DataSaver::SetStore(nullptr);
    store.reset();
    std::filesystem::remove_all(folder);
  }
  static void Pick() { PickBonusState::OnLootPicked.Raise(nullptr, glm::vec3(0.0f)); }
};

}  // namespace

TEST_F(LootTallyTest, CountsPicksDuringAnAttemptOnlyAndBanksTheHaulIntoTheSave) {
  DataSaver::SaveProperty(LootTally::LootKey, 5);
  LootTally tally;
  tally.Initialize();
  // A second subscription would count each pick twice, and the haul below would be 4 instead of 2.
  tally.Initialize();  // listens once
  EXPECT_EQ(tally.Total(), 5);
  Pick();
  EXPECT_EQ(tally.Haul(), 0) << "no attempt yet";
  tally.StartRun();
  Pick();
  Pick();
  tally.EndRun();
  Pick();
  EXPECT_EQ(tally.Haul(), 2);
  tally.Bank();
  EXPECT_EQ(tally.Total(), 7);
  // Reads the key back through DataSaver, so the 5 + 2 is checked in the save and not just in the
  // tally.
  EXPECT_EQ(DataSaver::GetIntProperty(LootTally::LootKey, 0), 7);
  tally.StartRun();
  EXPECT_EQ(tally.Haul(), 0) << "each attempt counts from nothing";
}

TEST_F(LootTallyTest, ASavedTotalThatIsNoCountReadsAsNoneAndABankNeverWrapsNegative) {
  struct Case {
    const char* what;
    const char* hex;  // the stored value, as the save keeps it
    int total;
  };
  const Case cases[] = {{"negative", "2D33", 0},
                        {"not a number", "6C6F7473", 0},
                        {"not hex", "ZZ", 0},
                        {"the largest count", "32313437343833363437", INT_MAX}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Written straight to the store, bypassing SaveProperty, so that malformed text can be
    // planted.
    store->SetString(std::string(LootTally::LootKey), c.hex);
    LootTally tally;
    tally.Initialize();
    EXPECT_EQ(tally.Total(), c.total);
    tally.StartRun();
    Pick();
    tally.Bank();
    // One pick is banked: a rejected total gives 0 + 1 = 1, while INT_MAX has no room for it and
    // stays put.
    EXPECT_EQ(tally.Total(), c.total == INT_MAX ? INT_MAX : 1);
  }
}
