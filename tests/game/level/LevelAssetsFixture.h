#pragma once
// An assets folder of its own under /tmp, with the game's loaders registered: tests write the
// files they need (stub building prefabs, level sets) and load them as the game would.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/AssetError.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/storage/KeyValueStore.h"
#include "game/GameComponents.h"
#include "game/foundation/DataSaver.h"

namespace LevelTest {

class LevelAssetsFixture : public ::testing::Test {
 protected:
  LevelAssetsFixture() {
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    Game::RegisterGameComponents(registry);
    Game::RegisterGameAssetLoaders(database);
    store = std::make_unique<Engine::KeyValueStore>(root / "save.json");
    Others::DataSaver::SetStore(store.get());
    Write("prefabs/stub/roof", R"({ "name": "Roof" })");
    Write("prefabs/stub/floor", R"({ "name": "Floor" })");
    Write("prefabs/stub/basement", R"({ "name": "Basement" })");
    Write(
        "levels/buildings/stub",
        R"({ "roof": "prefabs/stub/roof", "floor": "prefabs/stub/floor", "basement": "prefabs/stub/basement" })");
  }
  ~LevelAssetsFixture() override {
    Others::DataSaver::SetStore(nullptr);
    std::filesystem::remove_all(root);
  }

  // Writes <root>/<path>.json.
  void Write(const std::string& path, const std::string& text) {
    const auto file = root / (path + ".json");
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
  }

  // The message of the AssetError `load` throws ("" and a failure when none).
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

  std::filesystem::path root = std::filesystem::temp_directory_path() /
                               ("rappel-level-" + std::to_string(::getpid()) + "-" +
                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
  Engine::Assets::ComponentRegistry registry;
  Engine::Assets::AssetDatabase database{root, &registry};
  std::unique_ptr<Engine::KeyValueStore> store;
};

}  // namespace LevelTest
