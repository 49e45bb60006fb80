/*
 * Takes pooled particle effects through their whole life: popped from the pool, played, switched
 * off one particle duration later and filed for reuse. The fixture adds the render assets and a
 * punch template to the shared pool fixture, and the tests move time on with Advance. They then
 * compare the effect's node, its particle system and the pool's counts just before and just after
 * the moment of return. Calling Show directly covers the other way in, both on an effect that is
 * still playing and on one that was never popped.
 */
#include <gtest/gtest.h>

#include "../foundation/PoolFixture.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderAssets.h"
#include "game/presentation/LootEffect.h"
#include "game/presentation/PoolEffect.h"

using Pool::LootEffect;
using Pool::PoolEffect;

namespace {

struct PoolEffectTest : PoolTest::PoolFixture {
  // Members are initialised in order, so this registration runs before the template below is built
  // from JSON that names a ParticleSystem. The comma operator only turns the call into a value
  // that can initialise a member.
  bool registered = (Engine::RegisterRenderAssets(database, registry), true);
  // A 2-second burst, as the punch effect is authored.
  const Engine::Assets::Prefab& punch = Template("prefabs/punch", R"({
    "name": "Punch",
    "components": [
      { "type": "PoolEffect" },
      { "type": "ParticleSystem", "duration": 2, "bursts": [ { "time": 0, "count": 12 } ], "startLifetime": 1.5 }
    ] })");
  // Steps frames of 0.1 s.
  void Advance(float seconds) { loop.Run(static_cast<int>(seconds * 10.0f + 0.5f), 0.1f); }
};

}  // namespace

TEST_F(PoolEffectTest, PoppedEffectIsBackInThePoolOneDurationLater) {
  PoolEffect* effect = pool.PopOrCreate<PoolEffect>(punch, {1, 2, 0}, glm::quat(1, 0, 0, 0), &container);
  ASSERT_TRUE(effect);
  Engine::ParticleSystem* particles = effect->GetParticleSystem();
  ASSERT_TRUE(particles);
  EXPECT_TRUE(particles->IsPlaying());
  Advance(0.5f);
  EXPECT_GT(particles->ParticleCount(), 0u);
  // The burst came at time 0 with a lifetime of 1.5 s, so its particles are gone by now. The
  // effect must still be active: its return follows the duration of 2 s, not the last particle.
  Advance(1.4f);  // 1.9 s
  EXPECT_TRUE(effect->GetNode().ActiveSelf());
  EXPECT_FALSE(effect->IsInPool());
  Advance(0.2f);  // 2.1 s
  EXPECT_FALSE(effect->GetNode().ActiveSelf());
  EXPECT_TRUE(effect->IsInPool());
  EXPECT_EQ(pool.IdleCount("Punch"), 1u);

  // Taken again: plays again and hides again.
  EXPECT_EQ(pool.PopOrCreate<PoolEffect>(punch, &container), effect);
  EXPECT_TRUE(particles->IsPlaying());
  Advance(2.1f);
  EXPECT_TRUE(effect->IsInPool());
  // The second pop handed out the returned instance, so the pool has still created only one.
  EXPECT_EQ(pool.CreatedCount(), 1u);
}

TEST_F(PoolEffectTest, TwoQuickEffectsAreSeparateAndBothReturn) {
  PoolEffect* a = pool.PopOrCreate<PoolEffect>(punch, {-3, 0, 0}, glm::quat(1, 0, 0, 0), &container);
  Advance(0.3f);
  PoolEffect* b = pool.PopOrCreate<PoolEffect>(punch, {3, 0, 0}, glm::quat(1, 0, 0, 0), &container);
  // The first effect is only 0.3 s into its run and not idle, so the pool has to create another.
  EXPECT_NE(a, b);
  Advance(1.8f);  // a at 2.1 s, b at 1.8 s
  EXPECT_TRUE(a->IsInPool());
  EXPECT_FALSE(b->IsInPool());
  Advance(0.3f);
  EXPECT_TRUE(b->IsInPool());
}

TEST_F(PoolEffectTest, ShowOnAnActiveEffectRestartsAndPostponesTheReturn) {
  PoolEffect* effect = pool.PopOrCreate<PoolEffect>(punch, &container);
  Engine::ParticleSystem* particles = effect->GetParticleSystem();
  Advance(1.5f);
  EXPECT_GT(particles->Time(), 1.0f);
  // Without this replay the effect would leave at 2.0 s. Finding it active at 2.5 s shows that the
  // first return was dropped.
  effect->Show();
  EXPECT_EQ(particles->Time(), 0.0f);
  EXPECT_TRUE(particles->IsPlaying());
  Advance(1.0f);  // 2.5 s after the pop, 1 s after the replay
  EXPECT_TRUE(effect->GetNode().ActiveSelf());
  Advance(1.1f);  // 2.1 s after the replay
  EXPECT_TRUE(effect->IsInPool());
}

TEST_F(PoolEffectTest, ShowOnASwitchedOffEffectSwitchesItOnForOneDuration) {
  // The money effect: placed on a long-lived object, never taken from the pool.
  Engine::Node& robber = scene.CreateNode("Robber");
  Engine::Node& money = punch.Instantiate(scene, registry, &robber);
  // The pool files idle effects under the node's name, so after the renaming this one is counted
  // as MoneyEffect and not as Punch.
  money.SetName("MoneyEffect");
  money.SetActive(false);
  auto* effect = money.Get<PoolEffect>();
  ASSERT_TRUE(effect);
  for (int round = 0; round < 2; ++round) {
    effect->Show();
    EXPECT_TRUE(money.ActiveSelf());
    EXPECT_TRUE(effect->GetParticleSystem()->IsPlaying());
    Advance(2.1f);
    EXPECT_FALSE(money.ActiveSelf());
  }
  EXPECT_EQ(money.Parent(), &robber);            // hiding does not move it
  EXPECT_EQ(pool.IdleCount("MoneyEffect"), 1u);  // filed once, however often it hides
}

TEST_F(PoolEffectTest, ColourAndLootMesh) {
  const auto& coin = Template("prefabs/coin-effect", R"({
    "name": "CoinEffect",
    "components": [ { "type": "LootEffect" }, { "type": "ParticleSystem", "duration": 1, "renderMode": "mesh" } ] })");
  LootEffect* loot = pool.PopOrCreate<LootEffect>(coin, &container);
  ASSERT_TRUE(loot);
  // Colour bytes become shares of 255: 255 gives 1.0 and 51 gives 0.2.
  loot->UpdateColor({255, 0, 51, 255});
  EXPECT_NEAR(loot->GetParticleSystem()->StartColor().r, 1.0f, 1e-6f);
  EXPECT_NEAR(loot->GetParticleSystem()->StartColor().b, 0.2f, 1e-6f);
  auto mesh = Engine::Mesh::Primitive("cylinder");
  loot->Load(mesh);
  EXPECT_EQ(loot->GetParticleSystem()->GetMesh(), mesh);
  Advance(1.1f);
  EXPECT_TRUE(loot->IsInPool());
}
