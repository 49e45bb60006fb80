// A headless session of the showcase, stepped by hand.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/Session.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Node.h"
#include "engine/ui/Image.h"
#include "game/foundation/DataSaver.h"
#include "game/level/LevelsManager.h"
#include "game/level/LevelsSet.h"
#include "game/presentation/AudioController.h"
#include "support/AllocationCounter.h"

namespace fs = std::filesystem;

namespace {

struct SessionTest : testing::Test {
  fs::path saveDir = fs::temp_directory_path() / ("rappel-session-" + std::to_string(::getpid()));
  void SetUp() override { fs::remove_all(saveDir); }
  void TearDown() override { fs::remove_all(saveDir); }

  std::unique_ptr<App::Session> Open() {
    App::Options options;
    options.headless = true;
    options.saveDir = saveDir.string();
    int status = 0;
    std::string error;
    auto session = App::Session::Open(options, status, error);
    EXPECT_TRUE(session) << error;
    return session;
  }
};

}  // namespace

TEST_F(SessionTest, SwitchIconsShowTheSavedStateAtStart) {
  {
    auto session = Open();
    ASSERT_TRUE(session);
    Controllers::AudioController::Instance()->UpdateTaptic(false);
  }
  auto session = Open();
  ASSERT_TRUE(session);
  session->Step();
  auto* soundIcon = session->GetScene().Find("UI/Sound/Icon")->Get<Engine::Image>();
  auto* vibrationIcon = session->GetScene().Find("UI/Vibration/Icon")->Get<Engine::Image>();
  EXPECT_EQ(soundIcon->icon, Engine::ImageIcon::SoundOn);
  EXPECT_EQ(vibrationIcon->icon, Engine::ImageIcon::VibrationOff);
}

#if !defined(__SANITIZE_ADDRESS__)
TEST_F(SessionTest, SteadyHeadlessFramesAllocateNothing) {
  auto session = Open();
  ASSERT_TRUE(session);
  // Warm-up: first frames start components, fill pools and grow buffers to their size.
  for (int i = 0; i < 240; ++i) session->Step();
  ::Test::AllocationCounter counter;
  for (int i = 0; i < 240; ++i) session->Step();
  EXPECT_EQ(counter.Count(), 0u);
}
#endif

TEST_F(SessionTest, ShippedLevelDataAndBuildingPrefabsLoadWithEveryComponentKnown) {
  auto session = Open();
  ASSERT_TRUE(session);
  auto settings = session->Database().Load<Level::LevelsManager::Settings>("settings/levels");
  ASSERT_FALSE(settings->sets.empty());
  for (const char* part : {"prefabs/building/roof", "prefabs/building/floor", "prefabs/building/basement"}) {
    auto prefab = session->Database().Load<Engine::Assets::Prefab>(part);
    Engine::Node& clone =
        prefab->Instantiate(session->GetScene(), session->Components(), {0, 0, 0}, {1, 0, 0, 0});
    EXPECT_TRUE(clone.ActiveInHierarchy()) << part;
  }
}
