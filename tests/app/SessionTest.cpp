// A headless session of the showcase, stepped by hand (the game scene has its own tests in
// tests/e2e).
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "app/Runner.h"
#include "app/Session.h"
#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimatorController.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/AssetError.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/SceneAsset.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Node.h"
#include "engine/render/Material.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "game/foundation/DataSaver.h"
#include "game/level/LevelsManager.h"
#include "game/level/LevelsSet.h"
#include "game/presentation/AudioController.h"
#include "support/AllocationCounter.h"

namespace fs = std::filesystem;

namespace {

// The folder name has only the process id in it, so tests in one process use the same path and
// rely on being emptied before and after each one. A session held in a test body is destroyed
// before TearDown deletes its files.
struct SessionTest : testing::Test {
  fs::path saveDir = fs::temp_directory_path() / ("rappel-session-" + std::to_string(::getpid()));
  void SetUp() override { fs::remove_all(saveDir); }
  void TearDown() override { fs::remove_all(saveDir); }

  // A failed open is reported with its error but still returns null, since the ASSERT macros can't
  // be used in a function that returns a value. Callers check the pointer before using it.
  std::unique_ptr<App::Session> Open() {
    App::Options options;
    options.headless = true;
    options.saveDir = saveDir.string();
    options.scene = "scenes/showcase";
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
    // The inner scope closes this session before the second one opens on the same save folder.
    auto session = Open();
    ASSERT_TRUE(session);
    // Only vibration is switched off, so the two icons must differ at the next start; icons that
    // ignored the save would not.
    Controllers::AudioController::Instance()->UpdateTaptic(false);
  }
  auto session = Open();
  ASSERT_TRUE(session);
  // One frame lets the components start before their icons are read.
  session->Step();
  auto* soundIcon = session->GetScene().Find("UI/Sound/Icon")->Get<Engine::Image>();
  auto* vibrationIcon = session->GetScene().Find("UI/Vibration/Icon")->Get<Engine::Image>();
  EXPECT_EQ(soundIcon->icon, Engine::ImageIcon::SoundOn);
  EXPECT_EQ(vibrationIcon->icon, Engine::ImageIcon::VibrationOff);
}

#if !defined(__SANITIZE_ADDRESS__)
// The game brings its own font, so no system font folder is needed (the browser has none);
// --font still wins.
TEST_F(SessionTest, TheUiFontIsTheOneShippedWithTheAssetsUnlessOneIsGiven) {
  const fs::path shipped = fs::path(RAPPEL_SOURCE_DIR) / "assets/fonts/DejaVuSans-Bold.ttf";
  {
    // Closed at the end of the scope, because the default font is shared by the whole process and
    // the next session has to set it anew.
    auto session = Open();
    ASSERT_TRUE(session);
    ASSERT_NE(Engine::Font::Default(), nullptr);
    EXPECT_EQ(fs::path(Engine::Font::Default()->Path()), shipped);
  }
  fs::create_directories(saveDir);
  // The copy has the same contents under another name, so only the path can tell which font was
  // chosen.
  const fs::path other = saveDir / "Other.ttf";
  fs::copy_file(shipped, other);
  App::Options options;
  options.headless = true;
  options.saveDir = saveDir.string();
  options.font = other.string();
  int status = 0;
  std::string error;
  auto session = App::Session::Open(options, status, error);
  ASSERT_TRUE(session) << error;
  ASSERT_NE(Engine::Font::Default(), nullptr);
  EXPECT_EQ(fs::path(Engine::Font::Default()->Path()), other);
  // The session with the given font ends before the next one opens, so the last check sees what a
  // fresh start selects.
  session.reset();
  auto again = Open();  // the next run without --font goes back to the shipped font
  EXPECT_EQ(fs::path(Engine::Font::Default()->Path()), shipped);
}

TEST_F(SessionTest, SteadyHeadlessFramesAllocateNothing) {
  auto session = Open();
  ASSERT_TRUE(session);
  // Warm-up: first frames start components, fill pools and grow buffers to their size.
  for (int i = 0; i < 240; ++i) session->Step();
  ::Test::AllocationCounter counter;
  // The counter is created after the warm-up, so only these 240 frames are measured, and a single
  // allocation in any of them fails the test.
  for (int i = 0; i < 240; ++i) session->Step();
  EXPECT_EQ(counter.Count(), 0u);
}
#endif

TEST_F(SessionTest, ShippedLevelDataAndBuildingPrefabsLoadWithEveryComponentKnown) {
  auto session = Open();
  ASSERT_TRUE(session);
  auto settings = session->Database().Load<Level::LevelsManager::Settings>("settings/levels");
  ASSERT_FALSE(settings->sets.empty());
  const fs::path styles = session->Database().Root() / "levels/buildings";
  int checked = 0;
  for (const auto& entry : fs::directory_iterator(styles)) {
    // Asset paths are relative to the root and have no extension: a file brick.json becomes
    // "levels/buildings/brick".
    const std::string style = "levels/buildings/" + entry.path().stem().string();
    const nlohmann::json& json = session->Database().LoadJson(style);
    for (const char* key : {"roof", "floor", "basement"}) {
      // A missing key or a value that isn't a string throws, which also fails the test.
      const std::string part = json.at(key).get<std::string>();
      auto prefab = session->Database().Load<Engine::Assets::Prefab>(part);
      // Placed at the origin with the identity rotation (w first). Instantiating goes further than
      // loading, as it builds the nodes and components in the live scene.
      Engine::Node& clone =
          prefab->Instantiate(session->GetScene(), session->Components(), {0, 0, 0}, {1, 0, 0, 0});
      EXPECT_TRUE(clone.ActiveInHierarchy()) << part;
    }
    ++checked;
  }
  // Counts style files, not their parts, so an empty or nearly empty folder can't pass unnoticed.
  EXPECT_GE(checked, 3) << "three building styles or more";
}

// Every authored file the game ships loads with the game's full vocabulary, so a typo in
// any of them fails here rather than on a player's device.
TEST_F(SessionTest, EveryShippedAssetLoads) {
  auto session = Open();
  ASSERT_TRUE(session);
  Engine::Assets::AssetDatabase& database = session->Database();
  const fs::path root = database.Root();
  int loaded = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    // Skips folders as well as files of other kinds, such as fonts.
    if (entry.path().extension() != ".json") continue;
    std::string path = fs::relative(entry.path(), root).replace_extension().generic_string();
    // "audio/mixer" gives "audio". A file directly under the root has no slash, so its whole name
    // is kept and it ends up in the plain JSON branch.
    const std::string folder = path.substr(0, path.find('/'));
    SCOPED_TRACE(path);
    // The try is inside the loop, so one bad file is recorded and the walk goes on to report the
    // others.
    try {
      if (folder == "prefabs") {
        database.Load<Engine::Assets::Prefab>(path);
      } else if (folder == "scenes") {
        database.Load<Engine::Assets::SceneAsset>(path);
      } else if (folder == "materials") {
        database.Load<Engine::Material>(path);
      } else if (folder == "audio") {
        // The mixer shares its folder with the clips, so it is told apart by its exact path.
        if (path == "audio/mixer")
          database.Load<Engine::Audio::AudioMixer>(path);
        else
          database.Load<Engine::Audio::AudioClip>(path);
      } else if (folder == "animators") {
        const nlohmann::json& json = database.LoadJson(path);
        // Clips and controllers share a folder too; a top-level "length" marks a clip.
        if (json.contains("length"))
          database.Load<Engine::AnimationClip>(path);
        else
          database.Load<Engine::AnimatorController>(path);
      } else if (path == "settings/levels") {
        database.Load<Level::LevelsManager::Settings>(path);
      } else {
        database.LoadJson(path);  // records read by their owners' loaders, checked in their tests
      }
      // Reached only when the load didn't throw, so the count covers files that really loaded.
      ++loaded;
    } catch (const Engine::Assets::AssetError& e) {
      ADD_FAILURE() << e.what();
    }
  }
  // Without this check a wrong root with no JSON in it would pass, having tested nothing.
  EXPECT_GT(loaded, 0) << "no authored files found under " << root;
}

// The scene loads while the window opens; when the window cannot open, that is the failure
// reported (as before any loading was done beside it), whatever the load found, and the
// session is gone without a load left running.
TEST_F(SessionTest, AWindowThatCannotOpenIsTheFailureReportedEvenWithABrokenScene) {
  const char* previous = std::getenv("SDL_VIDEODRIVER");
  const std::string kept = previous ? previous : "";
  ::setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
  for (const bool brokenScene : {false, true}) {
    SCOPED_TRACE(brokenScene ? "broken scene" : "good scene");
    App::Options options;
    options.saveDir = saveDir.string();
    options.scene = brokenScene ? "scenes/broken" : "scenes/showcase";
    int status = 0;
    std::string error;
    auto session = App::Session::Open(options, status, error, [](Engine::Assets::AssetDatabase& database) {
      database.SetJson("scenes/broken", {{"nodes", {{{"name", "A"}, {"position", "low"}}}}});
    });
    EXPECT_FALSE(session);
    EXPECT_EQ(status, App::kExitFailure);
    EXPECT_EQ(error.rfind("cannot open a window: ", 0), 0u) << error;
    EXPECT_NE(error.find("(try --headless)"), std::string::npos) << error;
  }
  if (previous)
    ::setenv("SDL_VIDEODRIVER", kept.c_str(), 1);
  else
    ::unsetenv("SDL_VIDEODRIVER");
}
