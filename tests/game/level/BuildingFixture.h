/*
 * Builds a throwaway building on disk and in memory, so that tests can work out its positions by
 * hand. The constructor registers components and loaders, writes the prefabs and the style that
 * names them, and only then initializes the builder. A test passes the result of MakeLevel to the
 * builder, or writes a variant and checks its refusal with ErrorOf. The database, registry, scene
 * and builder are shared by these steps, and gtest constructs a new set of them for each test.
 */
#pragma once
// A scene with a PoolManager, a "Building" container and an assets folder of its own under
// /tmp holding a small building style with easy numbers: a basement 4 high, floors 3 high
// (walls 6 wide, from their origin up), a roof 2 high. Tests write variants next to it.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/animation/AnimationAssets.h"
#include "engine/animation/BehaviourRegistry.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/AssetError.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Scene.h"
#include "engine/loop/FrameLoop.h"
#include "engine/physics/PhysicsAssets.h"
#include "engine/render/RenderAssets.h"
#include "engine/rope/RopeAssets.h"
#include "game/GameComponents.h"
#include "game/foundation/PoolManager.h"
#include "game/level/BuildingInfo.h"
#include "game/level/LevelRegistration.h"
#include "game/level/LevelInfo.h"
#include "game/level/building/BuildingBuilder.h"

namespace BuildingTest {

// The game's vocabulary with the engine modules the building templates use.
inline void RegisterAll(Engine::Assets::AssetDatabase& database, Engine::Assets::ComponentRegistry& registry,
                        const Engine::BehaviourRegistry& behaviours) {
  Engine::RegisterRenderAssets(database, registry);
  Engine::RegisterPhysicsComponents(registry);
  Engine::RegisterRopeComponents(registry);
  Engine::RegisterAnimationAssets(database, registry, behaviours);
  Game::RegisterGameComponents(registry);
  Game::RegisterGameAssetLoaders(database);
  // One name stands for the whole group: if "Floor" is known already, none of the level components
  // are registered again.
  if (!registry.Has("Floor")) Game::RegisterLevelComponents(registry);
  Game::RegisterLevelAssetLoaders(database);
}

// A floor: 3 windows at x = -2, 0, 2 (y 1.5), a wall box 6 x `wallHeight` x 1 from the origin
// up, a band, and a BoxCollider `height` tall.
inline std::string FloorJson(const std::string& name, float height, float wallHeight) {
  std::string windows;
  const char* names[] = {"L", "M", "R"};
  // Each window begins with a comma because the list is appended after the Wall and Band children.
  // "Open" starts inactive and "Shut" active, so a new floor has its windows closed.
  for (int i = 0; i < 3; ++i) {
    const std::string n = names[i];
    windows += R"(, { "name": ")" + n + R"(", "position": [)" + std::to_string(-2 + 2 * i) +
               R"(, 1.5, -0.1], "components": [ { "type": "Window", "opened": "@)" + n +
               R"(/Open", "closed": "@)" + n +
               R"(/Shut" } ], "children": [ { "name": "Open", "active": false }, { "name": "Shut" } ] })";
  }
  // The "@L", "@M" and "@R" references must match the names used above. The wall is centred at
  // half its height, so it spans 0 to `wallHeight`, but the collider stays centred at y 1.5: a
  // height of 3 spans 0 to 3, while 4 would span -0.5 to 3.5.
  return R"({ "name": ")" + name + R"(", "components": [
      { "type": "Floor", "windows": ["@L:Window", "@M:Window", "@R:Window"], "renderers": ["@Wall:MeshRenderer", "@Band:MeshRenderer"] },
      { "type": "BoxCollider", "center": [0, 1.5, 0.5], "size": [6, )" +
         std::to_string(height) + R"(, 1] } ],
    "children": [
      { "name": "Wall", "position": [0, )" +
         std::to_string(wallHeight / 2) + R"(, 0.5], "scale": [6, )" + std::to_string(wallHeight) +
         R"(, 1], "components": [ { "type": "MeshRenderer", "mesh": "box" } ] },
      { "name": "Band", "position": [0, 2.9, 0.5], "scale": [6.2, 0.2, 1.1], "components": [ { "type": "MeshRenderer", "mesh": "box" } ] })" +
         windows + " ] }";
}

class BuildingFixture : public ::testing::Test {
 protected:
  BuildingFixture() {
    // Clears what an interrupted run may have left under the same name.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    RegisterAll(database, registry, behaviours);
    pool.SetComponentRegistry(registry);
    // A box of height 4 centred at y 2 spans 0 to 4, which puts the origin at the foot of the
    // piece.
    Write("prefabs/test/basement", R"({ "name": "TestBasement", "components": [
        { "type": "Basement", "winPoint": "@Win", "finishJumpPoint": "@Jump" },
        { "type": "BoxCollider", "center": [0, 2, 0.5], "size": [6, 4, 1] } ],
      "children": [
        { "name": "Wall", "position": [0, 2, 0.5], "scale": [6, 4, 1], "components": [ { "type": "MeshRenderer", "mesh": "box" } ] },
        { "name": "Win", "position": [0, 0.5, -1] },
        { "name": "Jump", "position": [1, 0.2, -3] } ] })");
    Write("prefabs/test/floor", FloorJson("TestFloor", 3, 3));
    // The box spans y 0 to 2, so Start and Officer, both at y 2, are level with its top.
    Write("prefabs/test/roof", R"({ "name": "TestRoof", "components": [
        { "type": "Roof", "startPoint": "@Start", "collider": "@:RopeCollider", "speaker": "@Officer:RoofPolice" },
        { "type": "BoxCollider", "center": [0, 1, 0.5], "size": [6, 2, 1] },
        { "type": "RopeCollider", "size": [6, 2, 1] } ],
      "children": [
        { "name": "Top", "position": [0, 1, 0.5], "scale": [6, 2, 1], "components": [ { "type": "MeshRenderer", "mesh": "box" } ] },
        { "name": "Start", "position": [0, 2, -0.5] },
        { "name": "Officer", "position": [1.5, 2, 0.3], "components": [
            { "type": "Animator" }, { "type": "RoofPolice", "animator": "@Officer:Animator", "dialoguePoint": "@Officer" } ] } ] })");
    Write(
        "levels/buildings/test",
        R"({ "roof": "prefabs/test/roof", "floor": "prefabs/test/floor", "basement": "prefabs/test/basement" })");
    // The builder is given only the scene, so the pool and the container are already in it by this
    // point.
    builder.Initialize();
  }
  ~BuildingFixture() override { std::filesystem::remove_all(root); }

  // Takes the path as Load does, without the extension, and replaces an existing file. The
  // temporary stream closes at the end of its statement, so the text is on disk before a load
  // follows.
  void Write(const std::string& path, const std::string& text) {
    const auto file = root / (path + ".json");
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
  }

  Level::LevelInfo MakeLevel(int floors, const std::string& style = "levels/buildings/test") {
    Level::LevelInfo info;
    info.floors = floors;
    info.building = database.Load<Level::Building::BuildingInfo>(style);
    return info;
  }

  // The message of the AssetError `load` throws ("" and a failure when none).
  template <typename F>
  static std::string ErrorOf(F&& load) {
    try {
      load();
    } catch (const Engine::Assets::AssetError& error) {
      return error.what();
    }
    // This failure is not fatal, so the caller goes on with an empty string. Exceptions of other
    // types are not caught here.
    ADD_FAILURE() << "expected an AssetError";
    return {};
  }

  // The process id and test name keep tests running in parallel out of each other's folders. This
  // member comes before `database`, which is initialized from it.
  std::filesystem::path root = std::filesystem::temp_directory_path() /
                               ("rappel-building-" + std::to_string(::getpid()) + "-" +
                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
  Engine::BehaviourRegistry behaviours;
  Engine::Assets::ComponentRegistry registry;
  // Holds a pointer to the registry, which is still empty here and is filled in the constructor
  // body.
  Engine::Assets::AssetDatabase database{root, &registry};
  Engine::Scene scene;
  Engine::FrameLoop loop{scene};
  Pool::PoolManager& pool = scene.CreateNode("Pool").AddComponent<Pool::PoolManager>();
  Engine::Node& container = scene.CreateNode("Building");
  // Declared last, so it is destroyed first, while the scene it refers to still exists.
  Level::Building::BuildingBuilder builder{scene};
};

}  // namespace BuildingTest
