/*
 * SetUp and TearDown bracket each test with its own directory under the system's temporary path,
 * so tests never share saved files or depend on run order. The static helpers use plain standard
 * streams, which shows the bytes on disk without going through the store.
 */
#pragma once
// A fresh save folder per test, removed afterwards, with helpers to look at its files.
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/storage/SavePaths.h"

namespace StoreTest {

class StoreFolderFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "rappel-store-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs a writable buffer, and the string holds the
    // real name afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    _folder = pattern;
    _file = Engine::SavePaths::SaveFile(_folder);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(_folder, ec);
  }

  // A missing file reads as an empty string, just like an empty one.
  static std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
  }
  static void WriteAll(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
  }
  // File names in the folder, sorted.
  std::vector<std::string> FileNames() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(_folder))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::filesystem::path _folder;
  std::filesystem::path _file;
};

}  // namespace StoreTest
