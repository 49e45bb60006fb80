// The style preview scenes build their level as a level load does: the building stacked in
// "Building", the obstacles in "Additions", the level's accent colour, helicopters and
// officers woken so their lights show.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/animation/AnimationAssets.h"
#include "engine/animation/BehaviourRegistry.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/SceneLoader.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/di/Container.h"
#include "engine/loop/FrameLoop.h"
#include "engine/physics/PhysicsAssets.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderAssets.h"
#include "engine/rope/RopeAssets.h"
#include "engine/ui/UiComponents.h"
#include "game/GameComponents.h"
#include "game/level/building/Floor.h"
#include "game/level/building/Window.h"
#include "game/obstacles/helicopter/Helicopter.h"
#include "game/obstacles/police/Police.h"
#include "game/presentation/preview/LevelPreview.h"

TEST(LevelPreviewTest, EachStyleSceneBuildsItsLevelWithEveryObstacleAwake) {
  for (const char* style : {"brick", "glass", "apartment"}) {
    SCOPED_TRACE(style);
    Engine::BehaviourRegistry behaviours;
    Engine::Assets::ComponentRegistry registry;
    Engine::Assets::AssetDatabase database(std::filesystem::path(RAPPEL_SOURCE_DIR) / "assets", &registry);
    Engine::RegisterRenderAssets(database, registry);
    Engine::RegisterPhysicsComponents(registry);
    Engine::RegisterRopeComponents(registry);
    Engine::RegisterAnimationAssets(database, registry, behaviours);
    Engine::RegisterUiComponents(registry);
    Game::RegisterGameComponents(registry);
    Game::RegisterGameAssetLoaders(database);
    Engine::Scene scene;
    Engine::Di::Container container;  // the pool clones with the registry it publishes
    container.BindInstance(registry);
    scene.SetInjector(&container);
    Engine::FrameLoop loop(scene);
    Engine::Assets::SceneLoader::Load(scene, database, registry, std::string("scenes/styles/") + style);
    loop.Run(2);

    auto* preview = scene.Find("Preview")->Get<Presentation::LevelPreview>();
    ASSERT_TRUE(preview);
    const auto& floors = preview->Builder().Floors();
    ASSERT_EQ(floors.size(), 4u);
    EXPECT_NE(floors[0]->GetNode().Name().find("Floor"), std::string::npos);
    EXPECT_EQ(scene.Find("Building")->ChildCount(), 6u);  // basement, 4 floors, roof
    // The level's colour is on the accents, not on the style's own skin.
    const auto renderers = preview->Builder().Renderers();
    ASSERT_FALSE(renderers.empty());
    EXPECT_NE(renderers[2]->GetSharedMaterial()->name.find("building_"), std::string::npos)
        << renderers[2]->GetSharedMaterial()->name;

    int officers = 0;
    for (Pool::PoolObject* addition : preview->Obstacles().Additions())
      if (auto* police = addition->GetNode().Get<Gameplay::Obstacles::Police>()) {
        ++officers;
        EXPECT_TRUE(police->IsActive());
      }
    EXPECT_EQ(officers, 2);
    ASSERT_EQ(preview->Obstacles().Helicopters().size(), 1u);
    EXPECT_NE(preview->Obstacles().Helicopters()[0]->CurrentPhase(),
              Gameplay::Obstacles::Helicopter::Phase::Waiting);
    // Floor 2's left window opened for its officer; its right one stays shut behind the
    // air conditioner.
    EXPECT_TRUE(floors[1]->Windows()[0]->IsOpen());
    EXPECT_FALSE(floors[1]->Windows()[2]->IsOpen());
  }
}
