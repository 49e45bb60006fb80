// A windowed session loads its scene while the window opens: what loading throws still ends
// the start-up with its own message, and the start-up log lists the work done beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/Runner.h"
#include "app/Session.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace {

// The process id in the name keeps runs side by side apart; tests in one process share the
// directory, so it is cleared before and after each.
struct WindowedStartupTest : testing::Test {
  fs::path root = fs::temp_directory_path() / ("rappel-windowed-startup-" + std::to_string(::getpid()));
  void SetUp() override { fs::remove_all(root); }
  // A test's local session is already destroyed here, so its save directory can go. This runs
  // after a failed ASSERT too, so debug logging never leaks into the next test.
  void TearDown() override {
    fs::remove_all(root);
    Engine::Log::SetDebugEnabled(false);
  }

  App::Options Windowed() const {
    App::Options options;
    options.saveDir = (root / "save").string();
    options.scene = "scenes/showcase";
    options.frames = 2;
    return options;
  }
};

}  // namespace

TEST_F(WindowedStartupTest, ABrokenSceneFailsWithItsMessageWhileTheWindowOpens) {
  App::Options options = Windowed();
  options.scene = "scenes/broken";
  int status = 0;
  std::string error;
  auto session = App::Session::Open(options, status, error, [](Engine::Assets::AssetDatabase& database) {
    // The braces build one node in an array, so its text position is what /nodes/0/position points
    // at.
    database.SetJson("scenes/broken", {{"nodes", {{{"name", "A"}, {"position", "low"}}}}});
  });
  EXPECT_FALSE(session);
  EXPECT_EQ(status, App::kExitBadData);
  // Searching backwards from index 0 can match only there, making this a prefix check.
  EXPECT_EQ(error.rfind("scenes/broken.json: /nodes/0/position: ", 0), 0u) << error;
}

TEST_F(WindowedStartupTest, TheStartupLogListsTheLoadDoneBesideTheWindow) {
  Engine::Log::SetDebugEnabled(true);
  // Must exist before Open, which writes start-up lines.
  Engine::LogCapture log;
  int status = 0;
  std::string error;
  auto session = App::Session::Open(Windowed(), status, error);
  ASSERT_TRUE(session) << error;
  ASSERT_TRUE(session->Step());
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Debug, "start-up: window "));
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Debug, "start-up: load "));
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Debug, " ms on a worker"));
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Debug, "first frame presented at "));
  // Counts errors from opening through the first step, whatever their source.
  EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0) << "the UI font is baked without complaint";
}
