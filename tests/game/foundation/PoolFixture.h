#pragma once
// A scene with a PoolManager and an assets folder of its own under /tmp, for tests that
// clone pooled templates from prefab files they write.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Scene.h"
#include "engine/loop/FrameLoop.h"
#include "game/GameComponents.h"
#include "game/foundation/PoolManager.h"

namespace PoolTest {

class PoolFixture : public ::testing::Test {
 protected:
  PoolFixture() {
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    Game::RegisterGameComponents(registry);
    pool.SetComponentRegistry(registry);
  }
  ~PoolFixture() override { std::filesystem::remove_all(root); }

  // Writes <root>/<path>.json and loads it as a prefab.
  const Engine::Assets::Prefab& Template(const std::string& path, const std::string& text) {
    const auto file = root / (path + ".json");
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
    return *database.Load<Engine::Assets::Prefab>(path);
  }

  std::filesystem::path root = std::filesystem::temp_directory_path() /
                               ("rappel-pool-" + std::to_string(::getpid()) + "-" +
                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
  Engine::Assets::ComponentRegistry registry;
  Engine::Assets::AssetDatabase database{root, &registry};
  Engine::Scene scene;
  Engine::FrameLoop loop{scene};
  Pool::PoolManager& pool = scene.CreateNode("Pool").AddComponent<Pool::PoolManager>();
  Engine::Node& container = scene.CreateNode("Container");
};

}  // namespace PoolTest
