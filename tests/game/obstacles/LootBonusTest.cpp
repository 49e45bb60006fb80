/*
 * Tests the loot bonus twice over: first with small templates built from JSON strings, then with
 * the loot template from the assets folder. A bonus holds several variants, each pairing a child
 * node with an effect template, and placing it through the pool must leave one variant switched on
 * and report the matching effect. The tests drive it through its cycle of place, Hide when picked,
 * Reset after a lost run, and Push or ClearList back to the pool, checking which steps keep the
 * variant and which draw again. The global random generator is shared state, so both fixtures seed
 * it before each test. Component types have to be registered before a template that uses them is
 * loaded.
 */
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../foundation/PoolFixture.h"
#include "engine/assets/AssetError.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsAssets.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderAssets.h"
#include "game/foundation/Tag.h"
#include "game/obstacles/ObstaclesRegistration.h"
#include "game/obstacles/loot/Bonus.h"
#include "game/presentation/LootEffect.h"

using Gameplay::Obstacles::Bonus;
using Pool::LootEffect;

namespace {

// glm's quaternion constructor takes w first, so this is "no rotation".
const glm::quat kIdentity(1.0f, 0.0f, 0.0f, 0.0f);

// Reads each variant's own switch, not its state in the hierarchy, so the count does not depend on
// whether the bonus above it is on.
int ShownVariantCount(const Bonus& bonus) {
  int shown = 0;
  for (const auto& item : bonus.Items()) shown += item.gameObject->ActiveSelf() ? 1 : 0;
  return shown;
}

// Registers what loot templates are made of: the game's components (ours included, even
// before the game's own list names them), meshes, particles and colliders.
void RegisterLootModules(Engine::Assets::AssetDatabase& database,
                         Engine::Assets::ComponentRegistry& registry) {
  // ShippedLootTest runs RegisterGameComponents on the same registry first. The check keeps the
  // obstacle components from being registered a second time when that list has already brought in
  // "Bonus".
  if (!registry.Has("Bonus")) Game::RegisterObstaclesComponents(registry);
  Engine::RegisterRenderAssets(database, registry);
  Engine::RegisterPhysicsComponents(registry);
}

// A loot effect template named `name` lasting one second.
std::string EffectJson(const std::string& name) {
  // `name` becomes the template's own name, which is what EffectName() returns. It differs from
  // the file path: "prefabs/Bag-effect" holds a template called "BagEffect".
  return R"({ "name": ")" + name + R"(", "components": [ { "type": "LootEffect" },
    { "type": "ParticleSystem", "duration": 1, "bursts": [ { "time": 0, "count": 8 } ], "renderMode": "mesh",
      "mesh": "box" } ] })";
}

// A bonus whose variants are named after `variants`, each with the effect "prefabs/<name>-effect".
// Every variant is authored active, as an artist would leave them.
std::string BonusJson(const std::vector<std::string>& variants) {
  // Two lists grow side by side. `items` puts commas only between entries because it fills an
  // array of its own, while every entry in `children` starts with a comma because it follows the
  // Snap child. For {"Bag", "Gold"} the children part is `, { "name": "Bag" }, { "name": "Gold"
  // }`. The "@" reference in an item must match the name of a child.
  std::string items, children;
  for (const std::string& name : variants) {
    if (!items.empty()) items += ", ";
    items += R"({ "gameObject": "@)" + name + R"(", "effect": "prefabs/)" + name + R"(-effect" })";
    children += R"(, { "name": ")" + name + R"(" })";
  }
  // The Snap offset written here is the one the first test adds to the placed position, so the two
  // have to change together.
  return R"({ "name": "Loot", "tag": "Bonus",
    "components": [ { "type": "Bonus", "snapPoint": "@Snap", "items": [ )" +
         items + R"( ] }, { "type": "BoxCollider", "isTrigger": true, "size": [1, 1, 1] } ],
    "children": [ { "name": "Snap", "position": [0, -0.5, -0.75] })" +
         children + " ] }";
}

// Fixture for templates written by the tests themselves. Seeding in the constructor makes draws
// from the global generator repeat, whichever tests ran earlier in the same process.
struct LootBonusTest : PoolTest::PoolFixture {
  LootBonusTest() {
    RegisterLootModules(database, registry);
    Engine::Random::Global().Seed(1234);
  }

  // The effect templates are written before the bonus that refers to them, because a bad effect
  // reference is already refused while the bonus loads. The bonus goes to the fixed path
  // "prefabs/loot" whatever the variants are, and each test calls this once.
  const Engine::Assets::Prefab& Loot(const std::vector<std::string>& variants) {
    for (const std::string& name : variants)
      Template("prefabs/" + name + "-effect", EffectJson(name + "Effect"));
    return Template("prefabs/loot", BonusJson(variants));
  }
  Bonus* Place(const Engine::Assets::Prefab& loot, const glm::vec3& at = {0, 0, 0}) {
    return pool.PopOrCreate<Bonus>(loot, at, kIdentity, &container);
  }

  // The names of the variant objects that are switched on.
  static std::vector<std::string> ShownVariants(const Bonus& bonus) {
    std::vector<std::string> shown;
    for (const auto& item : bonus.Items())
      if (item.gameObject->ActiveSelf()) shown.push_back(item.gameObject->Name());
    return shown;
  }
  // Uses EXPECT because an ASSERT cannot return from a function that yields a value. With no
  // variant on show the failure is recorded and "" comes back, which keeps front() off an empty
  // vector; with several, the test goes on with the first.
  static std::string ShownVariant(const Bonus& bonus) {
    const std::vector<std::string> shown = ShownVariants(bonus);
    EXPECT_EQ(shown.size(), 1u) << "exactly one variant is on show";
    return shown.empty() ? "" : shown.front();
  }
  // The effect's template name of the variant on show.
  static std::string EffectName(const Bonus& bonus) { return bonus.Effect() ? bonus.Effect()->Name() : ""; }
};

}  // namespace

// Three views of the draw must agree: the switched-on node, the entry at ItemIndex(), and the
// effect.
TEST_F(LootBonusTest, PlacedBonusShowsOneVariantItsEffectAndTheSnapPoint) {
  const auto& loot = Loot({"Bag", "Gold", "Cash"});
  Bonus* bonus = Place(loot, {2, 7.6f, -0.05f});
  ASSERT_TRUE(bonus);
  EXPECT_TRUE(bonus->GetNode().ActiveInHierarchy());
  const std::string shown = ShownVariant(*bonus);
  EXPECT_EQ(bonus->Items()[static_cast<std::size_t>(bonus->ItemIndex())].gameObject->Name(), shown);
  EXPECT_EQ(EffectName(*bonus), shown + "Effect");
  // Placed position plus the Snap child's offset, with no rotation: 2 + 0 = 2, 7.6 - 0.5 = 7.1 and
  // -0.05 - 0.75 = -0.8.
  const glm::vec3 snap = bonus->SnapPosition();
  EXPECT_FLOAT_EQ(snap.x, 2.0f);
  EXPECT_FLOAT_EQ(snap.y, 7.1f);
  EXPECT_FLOAT_EQ(snap.z, -0.8f);
}

// Each round pushes the bonus back before the next placement, so five placements must get by with
// one created clone.
TEST_F(LootBonusTest, ASingleVariantIsAlwaysShownWithItsEffect) {
  const auto& loot = Loot({"Bag"});
  for (int placement = 0; placement < 5; ++placement) {
    Bonus* bonus = Place(loot, {0, static_cast<float>(placement), 0});
    ASSERT_TRUE(bonus);
    EXPECT_EQ(ShownVariant(*bonus), "Bag");
    EXPECT_EQ(EffectName(*bonus), "BagEffect");
    bonus->Push();
  }
  EXPECT_EQ(pool.CreatedCount(), 1u);
}

// Sixty draws are enough to make the checks on chance firm. If the three variants are equally
// likely, a given one is missed with probability (2/3)^60, about 3 in 100 billion. `repeats` and
// `changes` add up to 60, and both must be above zero: a redraw may neither stick to the old
// variant nor exclude it.
TEST_F(LootBonusTest, PlacingAgainHidesTheOldVariantAndDrawsAnyOfThemAnew) {
  const auto& loot = Loot({"Bag", "Gold", "Cash"});
  Bonus* bonus = Place(loot);
  std::set<std::string> seen;
  int repeats = 0, changes = 0;
  std::string previous = ShownVariant(*bonus);
  seen.insert(previous);
  for (int placement = 0; placement < 60; ++placement) {
    bonus->Push();
    // Works only because of the Push just before: with no idle bonus in the pool, PopOrCreate
    // would have to make a second one.
    ASSERT_EQ(Place(loot), bonus) << "the pool hands the same bonus back";
    const std::string shown = ShownVariant(*bonus);
    EXPECT_EQ(EffectName(*bonus), shown + "Effect");
    (shown == previous ? repeats : changes) += 1;
    seen.insert(shown);
    previous = shown;
  }
  EXPECT_EQ(seen.size(), 3u) << "every variant gets drawn";
  EXPECT_GT(repeats, 0) << "the same variant may be drawn again";
  EXPECT_GT(changes, 0);
}

// Hide and Reset, unlike Push and a new placement, must not draw again. The effect is compared by
// address, so the very same template has to come back.
TEST_F(LootBonusTest, PickedBonusIsBackAfterALostRunWithTheSameVariant) {
  const auto& loot = Loot({"Bag", "Gold", "Cash", "Jewels"});
  Bonus* bonus = Place(loot);
  const std::string shown = ShownVariant(*bonus);
  const Engine::Assets::Prefab* effect = bonus->Effect();

  bonus->Hide();
  EXPECT_FALSE(bonus->GetNode().ActiveSelf());
  EXPECT_FALSE(bonus->IsInPool()) << "a picked bonus stays placed until the level is cleared";

  // The first round brings back the hidden bonus; the second resets one that is already on show,
  // which must make no difference.
  for (int retry = 0; retry < 2; ++retry) {
    bonus->Reset();
    EXPECT_TRUE(bonus->GetNode().ActiveSelf());
    EXPECT_EQ(ShownVariant(*bonus), shown);
    EXPECT_EQ(bonus->Effect(), effect);
  }
  // Reset on a bonus that was never picked changes nothing.
  bonus->Reset();
  EXPECT_EQ(ShownVariant(*bonus), shown);
}

TEST_F(LootBonusTest, ResetLeavesAnIdleBonusInThePoolSwitchedOff) {
  // The level load resets, then clears: a cleared bonus must not come back on a later reset.
  const auto& loot = Loot({"Bag", "Gold"});
  std::vector<Bonus*> placed = {Place(loot)};
  Bonus* bonus = placed.front();
  // The bonus pointer was copied out of the list beforehand, so the checks below do not depend on
  // what ClearList leaves in `placed`.
  pool.ClearList(placed);
  ASSERT_TRUE(bonus->IsInPool());
  bonus->Reset();
  EXPECT_FALSE(bonus->GetNode().ActiveSelf());
  // Getting the same clone back shows that Reset did not take it out of the idle queue.
  EXPECT_EQ(Place(loot), bonus);
  EXPECT_EQ(ShownVariants(*bonus).size(), 1u);
}

// Each case is a bonus template with one mistake, and loading it must throw an AssetError that
// carries the file and the place of the mistake. Entries in the field paths count from zero, so
// "/components/0/items/0" is the first variant of the first component.
TEST_F(LootBonusTest, AuthoringErrorsNameTheFileAndTheField) {
  Template("prefabs/Bag-effect", EffectJson("BagEffect"));
  Template(
      "prefabs/plain-effect",
      R"({ "name": "Plain", "components": [ { "type": "PoolEffect" }, { "type": "ParticleSystem" } ] })");
  struct Case {
    const char* what;
    std::string bonusFields;
    std::string expected;  // in the message, after the file name
  };
  const Case cases[] = {
      {"no variants", R"("snapPoint": "@Snap", "items": [])",
       "/components/0/items: expected at least one loot variant"},
      {"variants missing", R"("snapPoint": "@Snap")", "missing required field \"items\""},
      {"snap point missing", R"("items": [ { "gameObject": "@Bag", "effect": "prefabs/Bag-effect" } ])",
       "missing required field \"snapPoint\""},
      {"the root as a variant",
       R"("snapPoint": "@Snap", "items": [ { "gameObject": "@", "effect": "prefabs/Bag-effect" } ])",
       "/components/0/items/0/gameObject: expected a node below the bonus root"},
      {"variant without an effect", R"("snapPoint": "@Snap", "items": [ { "gameObject": "@Bag" } ])",
       "/components/0/items/0: missing required field \"effect\""},
      {"effect that is no loot effect",
       R"("snapPoint": "@Snap", "items": [ { "gameObject": "@Bag", "effect": "prefabs/plain-effect" } ])",
       "/components/0/items/0/effect: expected a loot effect template"},
      {"variant not in the bonus",
       R"("snapPoint": "@Snap", "items": [ { "gameObject": "@Elsewhere", "effect": "prefabs/Bag-effect" } ])",
       "/components/0/items/0/gameObject"},
  };
  // Every case gets a path of its own, "prefabs/bad0", "prefabs/bad1" and so on, so none can be
  // answered by a template loaded for an earlier case. The children are just Snap and Bag, which
  // is why "@Elsewhere" finds nothing.
  int index = 0;
  for (const Case& c : cases) {
    const std::string path = "prefabs/bad" + std::to_string(index++);
    const std::string text = R"({ "name": "Loot", "components": [ { "type": "Bonus", )" + c.bonusFields +
                             R"( } ], "children": [ { "name": "Snap" }, { "name": "Bag" } ] })";
    try {
      Template(path, text);
      // Reached only when Template returns normally. The failure is recorded and the loop moves
      // on, so one run reports all cases that load by mistake.
      ADD_FAILURE() << c.what << ": loaded without an error";
    } catch (const Engine::Assets::AssetError& error) {
      const std::string message = error.what();
      EXPECT_EQ(error.File(), path + ".json") << c.what;
      EXPECT_NE(message.find(c.expected), std::string::npos) << c.what << ": " << message;
    }
  }
}

// --- the shipped loot --------------------------------------------------------------------

namespace {

// Fixture for the loot in the assets folder. Member order matters: `database` takes the address of
// `registry`, and `loop`, `physics`, `pool` and the two parent nodes are all built from `scene`,
// so those two come first.
struct ShippedLootTest : ::testing::Test {
  ShippedLootTest() {
    // This has to precede RegisterLootModules, whose check for "Bonus" looks at what is already
    // registered. Both have to precede the Load below, which needs the component types.
    Game::RegisterGameComponents(registry);
    RegisterLootModules(database, registry);
    pool.SetComponentRegistry(registry);
    Engine::Random::Global().Seed(99);
    loot = database.Load<Engine::Assets::Prefab>("prefabs/loot/bonus");
  }
  Engine::Assets::ComponentRegistry registry;
  Engine::Assets::AssetDatabase database{std::filesystem::path(RAPPEL_SOURCE_DIR) / "assets", &registry};
  Engine::Scene scene;
  Engine::FrameLoop loop{scene};
  Engine::PhysicsWorld& physics = scene.GetOrAddSystem<Engine::PhysicsWorld>();
  Pool::PoolManager& pool = scene.CreateNode("Pool").AddComponent<Pool::PoolManager>();
  Engine::Node& additions = scene.CreateNode("Additions");
  Engine::Node& effects = scene.CreateNode("Effects");
  std::shared_ptr<const Engine::Assets::Prefab> loot;
};

}  // namespace

TEST_F(ShippedLootTest, EveryVariantHasItsOwnPoolableLootEffect) {
  Bonus* bonus = pool.PopOrCreate<Bonus>(*loot, {0, 3.1f, -0.05f}, kIdentity, &additions);
  ASSERT_TRUE(bonus);
  ASSERT_GE(bonus->Items().size(), 2u);
  // Starts with the bonus's own name, so an effect named like the bonus fails as well as two
  // effects sharing a name.
  std::set<std::string> groups = {loot->Name()};
  for (const auto& item : bonus->Items()) {
    ASSERT_TRUE(item.gameObject && item.effect);
    EXPECT_TRUE(item.gameObject->IsChildOf(bonus->GetNode())) << item.gameObject->Name();
    // Effects are pooled by template name: two variants sharing a name would share a queue.
    EXPECT_TRUE(groups.insert(item.effect->Name()).second) << item.effect->Name() << " is not unique";
    LootEffect* effect = pool.PopOrCreate<LootEffect>(*item.effect, {1, 2, 3}, kIdentity, &effects);
    ASSERT_TRUE(effect) << item.effect->File();
    ASSERT_TRUE(effect->GetParticleSystem());
    EXPECT_TRUE(effect->GetParticleSystem()->IsPlaying()) << "loot effects play when switched on";
    EXPECT_GT(effect->GetParticleSystem()->Duration(), 0.0f);
  }
  // All of them burst and go back to the pool.
  loop.Run(120, 1.0f / 30.0f);
  // The run above covers 120 steps of 1/30 s, four seconds in all, so a shipped effect that needs
  // longer to finish fails here. One effect was popped for each variant, hence exactly one idle
  // clone for each name.
  for (const auto& item : bonus->Items())
    EXPECT_EQ(pool.IdleCount(item.effect->Name()), 1u) << item.effect->Name();
  EXPECT_EQ(ShownVariantCount(*bonus), 1);
}

TEST_F(ShippedLootTest, ADescendingRobberFindsTheBonusThroughItsTaggedVolume) {
  Bonus* bonus = pool.PopOrCreate<Bonus>(*loot, {0, 3.1f, -0.05f}, kIdentity, &additions);
  ASSERT_TRUE(bonus);

  // The robber: a kinematic capsule lowered past the window, as the move state does.
  struct Probe : Engine::Component {
    // Stands in for the robber's own handling: it ignores colliders without the bonus tag, counts
    // the others, and looks up from the collider's node for the Bonus.
    Bonus* found = nullptr;
    int enters = 0;
    void OnTriggerEnter(Engine::Collider& other) override {
      if (!other.GetNode().CompareTag(Constants::Tag::Bonus)) return;
      ++enters;
      found = other.GetNode().GetInParent<Bonus>();
    }
  };
  Engine::Node& robber = scene.CreateNode("Robber");
  robber.SetPosition({0, 6, -0.5f});
  auto& capsule = robber.AddComponent<Engine::CapsuleCollider>();
  capsule.SetRadius(0.3f);
  capsule.SetHeight(1.6f);
  robber.AddComponent<Engine::Rigidbody>().SetKinematic(true);
  Probe& probe = robber.AddComponent<Probe>();
  // Goes down from y = 6 by 0.1 a step, at most 60 steps and so to about y = 0, passing the bonus
  // at 3.1. The loop ends at the first contact, which leaves the robber inside the volume for the
  // second half of the test.
  for (int step = 0; step < 60 && !probe.found; ++step) {
    robber.SetPosition(robber.Position() - glm::vec3(0, 0.1f, 0));
    loop.Step(Engine::Time::FixedDelta());
  }
  EXPECT_EQ(probe.found, bonus);
  EXPECT_EQ(probe.enters, 1);
  EXPECT_LT(glm::distance(bonus->SnapPosition(), robber.Position()), 2.0f)
      << "the snap point is near the window";

  // Picked: the volume goes with the bonus, so the robber cannot pick it twice.
  bonus->Hide();
  // The robber does not move from here on. The final count of 2 is the first contact plus one
  // after Reset, so the five steps with the bonus hidden may add none.
  for (int step = 0; step < 5; ++step) loop.Step(Engine::Time::FixedDelta());
  bonus->Reset();
  for (int step = 0; step < 2; ++step) loop.Step(Engine::Time::FixedDelta());
  EXPECT_EQ(probe.enters, 2) << "a bonus back after a lost run can be touched again";
}
