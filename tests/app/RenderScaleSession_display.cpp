// The render scale in a real windowed session of the game: the picture stays the window's
// size, and steady frames allocate nothing at a lowered scale or while the scale follows the
// frames.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/Options.h"
#include "app/Runner.h"
#include "app/Session.h"
#include "engine/render/Renderer.h"
#include "support/AllocationCounter.h"

namespace fs = std::filesystem;

namespace {

struct RenderScaleSession : testing::Test {
  fs::path root = fs::temp_directory_path() / ("rappel-render-scale-" + std::to_string(::getpid()));
  void SetUp() override {
    fs::remove_all(root);
    fs::create_directories(root);
  }
  void TearDown() override { fs::remove_all(root); }
};

// Width and height from a PNG's header.
glm::ivec2 PngSize(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char header[24] = {};
  in.read(reinterpret_cast<char*>(header), sizeof header);
  const auto read = [&](int at) {
    return int(header[at]) << 24 | int(header[at + 1]) << 16 | int(header[at + 2]) << 8 | int(header[at + 3]);
  };
  return {read(16), read(20)};
}

}  // namespace

TEST_F(RenderScaleSession, AScreenshotAtALowerScaleIsTheWindowsSize) {
  const fs::path shot = root / "shot.png";
  const App::ParseResult parsed =
      App::ParseOptions({"--save-dir", (root / "save").string(), "--window", "270x480", "--frames", "30",
                         "--render-scale", "0.75", "--screenshot", shot.string()});
  ASSERT_EQ(parsed.error, "");
  ASSERT_EQ(App::Run(parsed.options), App::kExitOk);
  EXPECT_EQ(PngSize(shot), glm::ivec2(270, 480));
}

TEST_F(RenderScaleSession, SteadyFramesAllocateNothingAtALowerOrAFollowingScale) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the allocation counter is compiled out under ASan";
#else
  struct Case {
    const char* scale;
    float expected;  // < 0: whatever the frames make it
  };
  for (const Case& c : {Case{"0.75", 0.75f}, Case{"auto", -1.0f}}) {
    SCOPED_TRACE(c.scale);
    // Fixed frames keep the game's run the same; the scale follows the wall clock all the same.
    const App::ParseResult parsed =
        App::ParseOptions({"--save-dir", (root / c.scale).string(), "--window", "270x480", "--frame-time",
                           "0.016667", "--render-scale", c.scale});
    ASSERT_EQ(parsed.error, "");
    int status = 0;
    std::string error;
    auto session = App::Session::Open(parsed.options, status, error);
    if (!session && status == App::kExitFailure) GTEST_SKIP() << "no window: " << error;
    ASSERT_TRUE(session) << error;
    auto* renderer = session->GetScene().FindSystem<Engine::Renderer>();
    ASSERT_TRUE(renderer);
    // Warm-up: first frames start components, fill pools and grow buffers to their size.
    for (int i = 0; i < 240; ++i) session->Step();
    if (c.expected > 0.0f) {
      EXPECT_FLOAT_EQ(renderer->RenderScale(), c.expected);
      EXPECT_EQ(renderer->SceneSize(),
                glm::ivec2(glm::round(glm::vec2(renderer->TargetSize()) * c.expected)));
    }
    int allocating = 0, counted = 0;
    for (int i = 0; i < 240; ++i) {
      const float before = renderer->RenderScale();
      std::size_t count = 0;
      {
        ::Test::AllocationCounter counter;
        session->Step();
        count = counter.Count();
      }
      // A frame that changed the scale made the scene's new target: not a steady frame (a
      // loaded machine can make this window's frames late).
      if (renderer->RenderScale() != before) continue;
      ++counted;
      allocating += count != 0;
    }
    EXPECT_GT(counted, 200);
    EXPECT_EQ(allocating, 0);
  }
#endif
}
