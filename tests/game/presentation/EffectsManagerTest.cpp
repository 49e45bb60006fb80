// The effects manager: punch effects where officers are kicked, the picked loot's own effect,
// the celebration effect switched off, and the check of the shipped punch template.
#include <gtest/gtest.h>

#include "engine/animation/AnimationAssets.h"
#include "engine/animation/BehaviourRegistry.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/AssetError.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/di/Container.h"
#include "engine/loop/FrameLoop.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderAssets.h"
#include "game/GameComponents.h"
#include "game/character/states/PickBonusState.h"
#include "game/foundation/PoolManager.h"
#include "game/obstacles/police/Police.h"
#include "game/presentation/EffectsManager.h"
#include "game/presentation/LootEffect.h"
#include "game/presentation/PoolEffect.h"

using Managers::EffectsManager;

namespace {

constexpr float kFrame = 0.1f;

// Holds a scene with a pool, an effects container and a celebration node. These are created by the
// member initializers, so they exist before the constructor body sets up the manager.
struct EffectsManagerTest : testing::Test {
  EffectsManagerTest() {
    Engine::RegisterRenderAssets(database, registry);
    Engine::RegisterAnimationAssets(database, registry, behaviours);
    Game::RegisterGameComponents(registry);
    Game::RegisterGameAssetLoaders(database);
    // The pool needs the registry before the first effect is cloned from a prefab.
    pool.SetComponentRegistry(registry);
    // The settings are bound before Inject asks the container for them, and Initialize comes last,
    // once the celebration effect is set too.
    container.BindSettings(*database.Load<EffectsManager::Settings>("settings/effects"));
    Engine::Node& node = scene.CreateNode("Manager");
    manager = &node.AddComponent<EffectsManager>();
    manager->Inject(container);
    manager->SetCompleteEffect(&celebration.AddComponent<Engine::ParticleSystem>());
    manager->Initialize();
  }
  // Both events are static and outlive the fixture. Clearing them here, before the scene's members
  // are destroyed, keeps handlers of this manager from being called by a later test.
  ~EffectsManagerTest() override {
    Gameplay::Obstacles::Police::OnPunched.Clear();
    Gameplay::Character::FSM::PickBonusState::OnLootPicked.Clear();
  }
  // Collects the active children in child order; effects that have been switched off are left out.
  std::vector<Engine::Node*> Shown() const {
    std::vector<Engine::Node*> shown;
    for (std::size_t i = 0; i < effects.ChildCount(); ++i)
      if (effects.Child(i)->ActiveSelf()) shown.push_back(effects.Child(i));
    return shown;
  }

  Engine::BehaviourRegistry behaviours;
  Engine::Assets::ComponentRegistry registry;
  Engine::Assets::AssetDatabase database{RAPPEL_SOURCE_DIR "/assets", &registry};
  Engine::Scene scene;
  Engine::FrameLoop loop{scene};
  // The reference points at a component owned by the scene, so the scene must be declared above
  // it.
  Pool::PoolManager& pool = scene.CreateNode("Pool").AddComponent<Pool::PoolManager>();
  Engine::Node& effects = scene.CreateNode("Effects");
  Engine::Node& celebration = scene.CreateNode("Confetti");
  Engine::Di::Container container;
  EffectsManager* manager = nullptr;
};

TEST_F(EffectsManagerTest, TwoKicksShowTwoPunchEffectsThatGoBackToThePool) {
  EXPECT_EQ(manager->Container(), &effects);
  Gameplay::Obstacles::Police::OnPunched.Raise({-2.0f, 10.0f, 0.0f});
  // A frame between the kicks gives the effects different ages. The first is still showing at the
  // second kick, so a second instance is needed.
  loop.Step(kFrame);
  Gameplay::Obstacles::Police::OnPunched.Raise({2.0f, 7.0f, 0.0f});
  const auto shown = Shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0]->Position(), glm::vec3(-2.0f, 10.0f, 0.0f));
  EXPECT_EQ(shown[1]->Position(), glm::vec3(2.0f, 7.0f, 0.0f));
  EXPECT_EQ(shown[0]->Name(), manager->GetSettings().punchEffect->Name());
  EXPECT_NE(shown[0]->Get<Pool::PoolEffect>(), nullptr);

  const float duration = shown[1]->Get<Pool::PoolEffect>()->GetParticleSystem()->duration;
  // The wait follows the younger effect, which ends last. The cast drops a part frame and two more
  // are added: a duration of 0.55 s would give 5 + 2 = 7 frames.
  loop.Run(static_cast<int>(duration / kFrame) + 2, kFrame);
  EXPECT_TRUE(Shown().empty());
  // Two idle instances show that both came back, and not one of them twice in turn.
  EXPECT_EQ(pool.IdleCount(manager->GetSettings().punchEffect->Name()), 2u);
}

TEST_F(EffectsManagerTest, PickedLootShowsItsOwnEffectAtTheRobber) {
  auto gold = database.Load<Engine::Assets::Prefab>("prefabs/loot/gold_effect");
  // The event carries a raw pointer, so the test holds on to the loaded prefab while its effect is
  // in use.
  Gameplay::Character::FSM::PickBonusState::OnLootPicked.Raise(gold.get(), {1.0f, 5.0f, -0.5f});
  const auto shown = Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]->Name(), gold->Name());
  EXPECT_NE(shown[0]->Get<Pool::LootEffect>(), nullptr);
  EXPECT_EQ(shown[0]->Position(), glm::vec3(1.0f, 5.0f, -0.5f));
  // Loot without a variant shows nothing.
  Gameplay::Character::FSM::PickBonusState::OnLootPicked.Raise(nullptr, {0.0f, 0.0f, 0.0f});
  // No frame has run since the pickup, so the one effect counted is still the gold one.
  EXPECT_EQ(Shown().size(), 1u);
}

TEST_F(EffectsManagerTest, HidingTheCelebrationIsHarmlessWhenHiddenOrMissing) {
  manager->ShowCompleteEffect();
  EXPECT_TRUE(celebration.ActiveSelf());
  manager->HideCompleteEffect();
  manager->HideCompleteEffect();
  EXPECT_FALSE(celebration.ActiveSelf());
  // With no effect set, both calls must do nothing. The celebration node was hidden before and
  // stays so, because the manager no longer refers to it.
  manager->SetCompleteEffect(nullptr);
  manager->HideCompleteEffect();
  manager->ShowCompleteEffect();
  EXPECT_FALSE(celebration.ActiveSelf());
}

// The template is checked while the settings load, so a prefab without the PoolEffect component
// fails there and not at the first kick. The message has to name both the field and the component.
TEST_F(EffectsManagerTest, SettingsRefuseAPunchTemplateThatIsNoPoolEffect) {
  database.SetJson("test/not_an_effect", nlohmann::json::parse(R"({ "name": "Plain" })"));
  database.SetJson("test/effects", nlohmann::json::parse(R"({ "punchEffect": "test/not_an_effect" })"));
  try {
    database.Load<EffectsManager::Settings>("test/effects");
    ADD_FAILURE() << "loaded";
  } catch (const Engine::Assets::AssetError& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find("/punchEffect"), std::string::npos) << message;
    EXPECT_NE(message.find("PoolEffect"), std::string::npos) << message;
  }
  database.SetJson("test/empty", nlohmann::json::object());
  // Leaving out the punch effect altogether is refused as well.
  EXPECT_THROW(database.Load<EffectsManager::Settings>("test/empty"), Engine::Assets::AssetError);
}

}  // namespace
