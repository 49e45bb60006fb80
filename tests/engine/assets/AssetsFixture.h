#pragma once
// A database over tests/engine/assets/fixtures with the test components registered.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "TestComponents.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/AssetError.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Scene.h"

namespace AssetTest {

class AssetsFixture : public ::testing::Test {
 protected:
  AssetsFixture() {
    Blob::loads = 0;
    RegisterTestComponents(registry);
    RegisterBlobLoader(database);
  }

  // The message of the AssetError `load` throws, or "" (a test failure) when it throws none.
  template <typename F>
  static std::string ErrorOf(F&& load) {
    try {
      load();
    } catch (const Engine::Assets::AssetError& error) {
      return error.what();
    }
    ADD_FAILURE() << "expected an AssetError";
    return {};
  }

  Engine::Assets::ComponentRegistry registry;
  Engine::Assets::AssetDatabase database{
      std::filesystem::path(RAPPEL_SOURCE_DIR) / "tests/engine/assets/fixtures", &registry};
  Engine::Scene scene;
};

}  // namespace AssetTest
