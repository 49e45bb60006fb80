// Every saved fuzz input (the seeds and each input that once crashed) through its target, in
// the normal suite: a fault that comes back fails here, under the plain compiler, long before
// anyone fuzzes again.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fuzz/FuzzTargets.h"

namespace {

namespace fs = std::filesystem;

const fs::path kFuzzFolder = fs::path(RAPPEL_SOURCE_DIR) / "fuzz";

std::vector<std::uint8_t> ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(FuzzInputsTest, EverySavedInputRunsThroughItsTarget) {
  int inputs = 0;
  for (const Fuzz::Target& target : Fuzz::Targets()) {
    for (const char* kind : {"seeds", "regressions"}) {
      const fs::path folder = kFuzzFolder / kind / target.name;
      if (!fs::is_directory(folder)) continue;
      for (const auto& entry : fs::directory_iterator(folder)) {
        SCOPED_TRACE(entry.path().string());
        const std::vector<std::uint8_t> bytes = ReadBytes(entry.path());
        EXPECT_NO_THROW(target.run(bytes.data(), bytes.size()));
        ++inputs;
      }
    }
  }
  EXPECT_GT(inputs, 0) << "no inputs under " << kFuzzFolder;
}

TEST(FuzzInputsTest, EveryInputFolderIsNamedForATarget) {
  for (const char* kind : {"seeds", "regressions"}) {
    for (const auto& entry : fs::directory_iterator(kFuzzFolder / kind)) {
      if (!entry.is_directory()) continue;
      EXPECT_NE(Fuzz::FindTarget(entry.path().filename().string()), nullptr)
          << entry.path() << " is not the name of a fuzz target: its inputs would never run";
    }
  }
}

}  // namespace
