// A scripted windowed run steps by fixed frames from a fixed seed: the same command draws the
// same picture, byte for byte, however fast the machine drew the frames before it. (The
// window once followed the wall clock, so scripted screenshots differed from run to run.)
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/Runner.h"

namespace fs = std::filesystem;

namespace {

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(ScriptedWindow, TheSameCommandDrawsTheSameBytes) {
  const fs::path root = fs::temp_directory_path() / ("rappel-scripted-window-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  // Held from frame 10: by frame 150 the robber has jumped and is on his way down, the rope,
  // the bubbles and the push-offs all moving, so a frame drawn at another moment differs.
  std::ofstream(root / "hold.json") << R"({ "events": [ {"frame": 10, "down": [135, 100]} ] })";
  std::vector<std::string> pictures;
  for (const char* name : {"first.png", "second.png"}) {
    const fs::path save = root / ("save-" + std::string(name));
    const App::ParseResult parsed =
        App::ParseOptions({"--save-dir", save.string(), "--window", "270x480", "--frames", "150", "--script",
                           (root / "hold.json").string(), "--screenshot", (root / name).string()});
    ASSERT_EQ(parsed.error, "");
    ASSERT_EQ(App::Run(parsed.options), App::kExitOk);
    pictures.push_back(ReadBytes(root / name));
  }
  ASSERT_FALSE(pictures[0].empty());
  EXPECT_TRUE(pictures[0] == pictures[1]) << "two runs of one command drew different pictures";
  fs::remove_all(root);
}
