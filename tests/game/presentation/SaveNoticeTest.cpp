/*
 * Checks the on-screen line that tells the player a save has failed: when it appears, how long it
 * holds and fades, and where it sits. Each test places the shipped prefab in a scene whose
 * container supplies a real store, breaks the store's folder if it wants failures, and calls Save.
 * Control then runs from the store to the notice, and the tests step frames and read the line's
 * active flag and its label's alpha. Place may come before or after the failure, because the
 * notice has to cope with both orders.
 */
#include "game/presentation/SaveNotice.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/di/Container.h"
#include "engine/loop/FrameLoop.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiSystem.h"
#include "game/presentation/PresentationRegistration.h"

using Packages::UI::SaveNotice;

namespace {

// One sixtieth is not exact in binary, so waits are turned into a rounded number of frames and the
// checks keep well away from the moments of change.
constexpr float kFrame = 1.0f / 60.0f;

// The shipped notice on a 540 x 960 screen, watching a store whose saves can be made to fail:
// its folder is replaced by a plain file, which no save can write into.
struct SaveNoticeTest : testing::Test {
  // The process id and the test's name keep tests that run at the same time out of each other's
  // folders.
  std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                 ("rappel-notice-" + std::to_string(::getpid()) + "-" +
                                  testing::UnitTest::GetInstance()->current_test_info()->name());
  std::unique_ptr<Engine::KeyValueStore> store;
  Engine::Di::Container container;
  Engine::Assets::ComponentRegistry registry;
  Engine::Assets::AssetDatabase database{RAPPEL_SOURCE_DIR "/assets", &registry};
  // Held by pointer so that TearDown can destroy the loop, then the scene, at a chosen moment
  // while the store is still alive.
  std::unique_ptr<Engine::Scene> scene = std::make_unique<Engine::Scene>();
  std::unique_ptr<Engine::FrameLoop> loop = std::make_unique<Engine::FrameLoop>(*scene);
  Engine::Node* root = nullptr;
  SaveNotice* notice = nullptr;
  Engine::LogCapture log;  // the failures are expected

  void SetUp() override {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    store = std::make_unique<Engine::KeyValueStore>(folder / "save.json");
    container.BindInstance(*store);
    Engine::RegisterUiComponents(registry);
    Game::RegisterPresentationComponents(registry);
    // Set before Place instantiates the prefab, since the notice gets its store from the
    // container.
    scene->SetInjector(&container);
    scene->GetOrAddSystem<Engine::UiSystem>().SetScreenSize({540.0f, 960.0f});
  }
  void TearDown() override {
    // The loop refers to the scene, so it goes first.
    loop.reset();
    scene.reset();  // before the store it listens to
    std::filesystem::remove_all(folder);
  }

  // Kept apart from SetUp so that a test can make a save fail before the notice exists. The frame
  // at the end lets the notice start. A failed ASSERT in here leaves only this function, not the
  // test that called it.
  void Place() {
    Engine::Node& canvas = scene->CreateNode("Canvas");
    canvas.AddComponent<Engine::Canvas>();
    root = &database.Load<Engine::Assets::Prefab>("prefabs/ui/save_notice")
                ->Instantiate(*scene, registry, &canvas);
    notice = root->Get<SaveNotice>();
    ASSERT_NE(notice, nullptr);
    loop->Step(kFrame);
  }
  // Saves fail from now on: the folder becomes a file.
  void BreakTheFolder() {
    std::filesystem::remove_all(folder);
    std::ofstream(folder) << "in the way";
  }
  void Wait(float seconds) {
    // Adding a half before the cast rounds to the nearest frame: 0.8 s is 48 frames even if the
    // division lands slightly below that.
    for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5f); ++i) loop->Step(kFrame);
  }
  Engine::Node& Line() const { return *root->FindChild("Line"); }
  float LabelAlpha() const { return root->FindChild("Line/Label")->Get<Engine::Text>()->color.a; }
};

TEST_F(SaveNoticeTest, AFailedSaveShowsTheLineWhichFadesOutAfterAFewSeconds) {
  Place();
  EXPECT_FALSE(Line().ActiveSelf());
  // Read before the fade begins, so that later checks compare with the alpha set in the prefab
  // instead of assuming 1.
  const float authoredAlpha = LabelAlpha();

  BreakTheFolder();
  store->SetString("level", "2");
  ASSERT_FALSE(store->Save());
  EXPECT_TRUE(notice->IsShowing());
  EXPECT_TRUE(Line().ActiveSelf());
  EXPECT_EQ(root->FindChild("Line/Label")->Get<Engine::Text>()->text, "Progress could not be saved");

  Wait(2.0f);  // holding
  EXPECT_FLOAT_EQ(LabelAlpha(), authoredAlpha);
  Wait(0.8f);  // fading
  EXPECT_TRUE(Line().ActiveSelf());
  EXPECT_GT(LabelAlpha(), 0.0f);
  EXPECT_LT(LabelAlpha(), authoredAlpha);
  // The waits add up to 2.0, 2.8 and 3.3 s after the failure: still at full strength, partly
  // faded, and gone.
  Wait(0.5f);
  EXPECT_FALSE(notice->IsShowing());
  EXPECT_FALSE(Line().ActiveSelf());
}

TEST_F(SaveNoticeTest, AnotherFailureWhileShownStartsTheNoticeAgainAtFullStrength) {
  Place();
  const float authoredAlpha = LabelAlpha();
  BreakTheFolder();
  store->Save();
  Wait(2.8f);
  ASSERT_LT(LabelAlpha(), authoredAlpha);
  store->Save();
  EXPECT_FLOAT_EQ(LabelAlpha(), authoredAlpha);
  // This is 5.6 s after the first failure but only 2.8 s after the second. On the first one's
  // timing the line would be gone by now.
  Wait(2.8f);
  EXPECT_TRUE(Line().ActiveSelf());
}

TEST_F(SaveNoticeTest, SavesThatSucceedShowNothing) {
  Place();
  store->SetString("level", "3");
  ASSERT_TRUE(store->Save());
  loop->Step(kFrame);
  EXPECT_FALSE(notice->IsShowing());
  EXPECT_FALSE(Line().ActiveSelf());
}

TEST_F(SaveNoticeTest, AFailureBeforeTheNoticeExistedShowsAtItsStart) {
  BreakTheFolder();
  ASSERT_FALSE(store->Save());  // the start-up save, before the scene
  Place();
  // The save failed before there was a notice to tell, so the notice must find out about it when
  // it starts.
  EXPECT_TRUE(notice->IsShowing());
  EXPECT_TRUE(Line().ActiveSelf());
}

TEST_F(SaveNoticeTest, APausedGameStillClearsTheNotice) {
  Place();
  BreakTheFolder();
  store->Save();
  // Scaled time stands still from here on, so the notice can only run out if it counts unscaled
  // time. The wait of 3.5 s is longer than the 3.3 s after which an unpaused notice is gone.
  Engine::Time::timeScale = 0.0f;
  Wait(3.5f);
  // The scale is static and would stay at zero for the tests that follow.
  Engine::Time::timeScale = 1.0f;
  EXPECT_FALSE(Line().ActiveSelf());
}

TEST_F(SaveNoticeTest, TheLineSitsAtTheTopOfTheScreenAndTakesNoTouches) {
  Place();
  notice->Show();
  // One frame passes between showing the line and reading its corners.
  loop->Step(kFrame);
  glm::vec2 corners[4];
  Line().Get<Engine::RectTransform>()->ScreenCorners(corners);
  // Corners from the bottom-left, counter-clockwise; y grows upwards.
  EXPECT_GT(corners[0].y, 960.0f * 0.85f);
  EXPECT_LE(corners[2].y, 960.0f);
  EXPECT_NEAR((corners[0].x + corners[2].x) * 0.5f, 270.0f, 1.0f);
  EXPECT_LT(corners[2].x - corners[0].x, 540.0f);
  // Neither the background nor the label may catch a pointer, or the line would block the controls
  // beneath it.
  EXPECT_FALSE(Line().Get<Engine::Image>()->raycastTarget);
  EXPECT_FALSE(root->FindChild("Line/Label")->Get<Engine::Text>()->raycastTarget);
}

}  // namespace
