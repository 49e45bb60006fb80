/*
 * Sets up one scene in which obstacle tests can load levels and run frames against the real
 * controller. LoadLevel empties the controller, builds the floors and then passes them to Load
 * together with the records. After that a test moves the robber and calls loop.Step, which reaches
 * the controller's Tick through Ticker, but only once the test has set running. The constructor
 * registers components and loaders before it loads the first asset.
 */
#pragma once
// The shipped building style, obstacle settings and obstacle templates in a scene with a
// pool, a "Building" and an "Additions" container and a robber whose height drives the
// helicopters. The controller ticks from a component's Update, as the game state ticks it.
#include <filesystem>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/animation/AnimationAssets.h"
#include "engine/animation/BehaviourRegistry.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/loop/FrameLoop.h"
#include "engine/physics/PhysicsAssets.h"
#include "engine/render/RenderAssets.h"
#include "engine/rope/RopeAssets.h"
#include "game/GameComponents.h"
#include "game/character/controller/CharacterController.h"
#include "game/foundation/PoolManager.h"
#include "game/level/BuildingInfo.h"
#include "game/level/LevelRegistration.h"
#include "game/level/LevelInfo.h"
#include "game/level/building/BuildingBuilder.h"
#include "game/level/building/Floor.h"
#include "game/level/obstacles/ObstaclesController.h"

namespace ObstacleTest {

// The static local is created on the first call and lives until the program ends, so a reference
// to it stays valid longer than any fixture.
inline const Engine::BehaviourRegistry& NoBehaviours() {
  static const Engine::BehaviourRegistry behaviours;
  return behaviours;
}

// Ticks the controller once per frame while `running`.
struct Ticker : Engine::Component {
  Level::ObstaclesController* controller = nullptr;
  bool running = false;
  void Update() override {
    // Ticking is off by default, so a test can load a level and inspect it before any helicopter
    // has a chance to wake.
    if (running && controller) controller->Tick();
  }
};

// One layout record written inline.
inline Level::AdditionInfo Record(int floor, Level::AdditionType left, Level::AdditionType mid,
                                  Level::AdditionType right) {
  auto info = std::make_shared<Level::FloorAdditionInfo>();
  info->left = left;
  info->mid = mid;
  info->right = right;
  return Level::AdditionInfo{floor, info};
}

class ObstacleFixture : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  ObstacleFixture() {
    Engine::RegisterRenderAssets(database, registry);
    Engine::RegisterPhysicsComponents(registry);
    Engine::RegisterRopeComponents(registry);
    Engine::RegisterAnimationAssets(database, registry, NoBehaviours());
    Game::RegisterGameComponents(registry);
    Game::RegisterGameAssetLoaders(database);
    // The level components may already have been registered by the game components above; the
    // check avoids registering them twice.
    if (!registry.Has("Addition")) Game::RegisterLevelComponents(registry);
    Game::RegisterLevelAssetLoaders(database);
    pool.SetComponentRegistry(registry);
    // A fixed seed makes random choices the same in each test, whatever order the tests run in.
    Engine::Random::Global().Seed(3);
    builder.Initialize();
    settings = database.Load<Level::ObstaclesController::Settings>("settings/obstacles/obstacles");
    controller = Level::ObstaclesController(*settings);
    // The scene has to be set before Initialize, which looks up the "Additions" container in it.
    controller.SetScene(scene);
    controller.SetCharacter(&character);
    controller.Initialize();
    // The ticker keeps the address of the member, so it stays correct when a test assigns a new
    // controller to it.
    ticker.controller = &controller;
    robber.SetPosition({0.0f, 500.0f, -0.8f});
  }

  // A fresh building of `floors` floors (the shipped brick style, floors 3 high).
  const std::vector<Level::Building::Floor*>& Build(int floors) {
    Level::LevelInfo info;
    info.floors = floors;
    info.building = database.Load<Level::Building::BuildingInfo>("levels/buildings/brick");
    builder.Build(info);
    return builder.Floors();
  }
  // A level load as the environment controller does it.
  void LoadLevel(int floors, std::vector<Level::AdditionInfo> records) {
    // Placed objects go back to the pool before the building they stand on is replaced. On the
    // first load there is nothing to give back, and both calls must accept that.
    controller.Reset();
    controller.Clear();
    Build(floors);
    controller.Load(builder.Floors(), std::move(records));
  }

  // Floors are numbered from 1 as in the layout records; at() throws for 0 or for a number above
  // the top floor.
  Level::Building::Floor& FloorAt(int number) { return *builder.Floors().at(number - 1); }

  Engine::BehaviourRegistry behaviours;
  Engine::Assets::ComponentRegistry registry;
  // Members are destroyed in reverse order, so the registry outlives the database that holds its
  // address, and the scene outlives the loop, the builder and the controller that work on it.
  Engine::Assets::AssetDatabase database{std::filesystem::path(RAPPEL_SOURCE_DIR) / "assets", &registry};
  Engine::Scene scene;
  Engine::FrameLoop loop{scene};
  Pool::PoolManager& pool = scene.CreateNode("Pool").AddComponent<Pool::PoolManager>();
  Engine::Node& building = scene.CreateNode("Building");
  Engine::Node& additions = scene.CreateNode("Additions");
  Engine::Node& robber = scene.CreateNode("Robber");
  Gameplay::Character::CharacterController& character =
      robber.AddComponent<Gameplay::Character::CharacterController>();
  Ticker& ticker = scene.CreateNode("Ticker").AddComponent<Ticker>();
  Level::Building::BuildingBuilder builder{scene};
  std::shared_ptr<const Level::ObstaclesController::Settings> settings;
  Level::ObstaclesController controller;
};

}  // namespace ObstacleTest
