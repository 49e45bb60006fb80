/*
 * Checks the helicopter template from two sides: broken component fields must fail while the
 * prefab loads, and the shipped prefab must play its whole run. The first part writes small
 * prefabs into the fixture's own folder and compares the error text. The second loads from the
 * game's assets folder and steps a scene from waiting through arrival, sweep and lock to reset.
 * There, activation is queued on a component so that it happens inside a frame's Update, and a
 * robber body with a trigger log shows whether the catch volume touched it.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "HelicopterFixture.h"
#include "engine/assets/AssetError.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/foundation/Tag.h"

using namespace HelicopterTest;
using Phase = Gameplay::Obstacles::Helicopter::Phase;

namespace {

struct HelicopterAuthoringTest : HelicopterFixture {
  // A helicopter template whose Helicopter component has `fields` (JSON members).
  std::string ErrorOf(const std::string& fields) {
    // A new path for each call, so a prefab read earlier cannot answer for this one. The path is
    // also searched for in the message.
    const std::string path = "prefabs/bad-heli-" + std::to_string(++_files);
    // `fields` is spliced in after the "type" member and its comma, so it must hold at least one
    // member and no trailing comma. The children give "@Light" and "@Catch" something to find;
    // "@Lamp" matches neither.
    Write(path, R"({ "name": "Bad", "components": [
        { "type": "Animator", "controller": "animators/test-heli" },
        { "type": "Helicopter", )" +
                    fields + R"( } ],
      "children": [ { "name": "Light" }, { "name": "Catch" } ] })");
    try {
      database.Load<Engine::Assets::Prefab>(path);
    } catch (const Engine::Assets::AssetError& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find(path), std::string::npos) << message;
      return message;
    }
    // Contains none of the texts the cases look for, so a prefab that loads by mistake fails the
    // caller's check and shows up in its output.
    return "no error";
  }

 private:
  int _files = 0;
};

// The shipped template, from the game's own assets folder.
struct HelicopterPrefabTest : ::testing::Test {
  HelicopterPrefabTest() {
    Engine::RegisterPhysicsComponents(registry);
    Engine::RegisterRenderAssets(database, registry);
    Engine::RegisterAnimationAssets(database, registry, NoBehaviours());
    Game::RegisterObstaclesComponents(registry);
    Game::RegisterObstaclesAssetLoaders(database);
    // The layer, body and collider make this node stand in for the player. It is kinematic, so the
    // test moves it by setting its position and forces do not.
    robber.SetLayer(Engine::Layers::kPlayer);
    robber.AddComponent<Engine::Rigidbody>().SetKinematic(true);
    robber.AddComponent<Engine::SphereCollider>().SetRadius(0.35f);
    // Parked 40 units to the side so that it stays out of the beam until the test moves it.
    robber.SetPosition({40.0f, 0.0f, 0.0f});
  }

  Engine::Assets::ComponentRegistry registry;
  Engine::Assets::AssetDatabase database{std::filesystem::path(RAPPEL_SOURCE_DIR) / "assets", &registry};
  // The loop and the nodes below are built from the scene, so it has to be declared before them.
  Engine::Scene scene;
  Engine::FrameLoop loop{scene};
  Engine::Node& robber = scene.CreateNode("Robber");
  TriggerLog& robberTriggers = robber.AddComponent<TriggerLog>();
  UpdateCall& caller = scene.CreateNode("Caller").AddComponent<UpdateCall>();
};

}  // namespace

TEST_F(HelicopterAuthoringTest, BadHelicopterFieldsNameTheFileAndTheField) {
  // The valid parts of the component. Each case drops or spoils one thing and takes the rest from
  // here, so the error can be traced to that one field.
  const std::string light = R"("lightAnimation": { "duration": 1 })";
  const std::string rest = R"("animator": "@:Animator", "spotLight": ["@Light"], "trigger": "@Catch")";
  const struct {
    std::string fields;
    const char* says;
  } cases[] = {
      {light + ", " + rest, "\"radius\""},
      {R"("radius": 0, )" + light + ", " + rest, "radius above 0"},
      {R"("radius": -0.5, )" + light + ", " + rest, "radius above 0"},
      {R"("radius": 0.4, )" + rest, "\"lightAnimation\""},
      {R"("radius": 0.4, "lightAnimation": { "duration": 0 }, )" + rest, "/lightAnimation/duration"},
      {R"("radius": 0.4, "lightAnimation": { "sweep": 1 }, )" + rest, "sweep"},
      {R"("radius": 0.4, "lightAnimation": "settings/no-such-sweep", )" + rest, "no-such-sweep"},
      {R"("radius": 0.4, )" + light + R"(, "animator": "@:Animator", "spotLight": [], "trigger": "@Catch")",
       "at least one searchlight"},
      {R"("radius": 0.4, )" + light +
           R"(, "animator": "@:Animator", "spotLight": ["@Lamp"], "trigger": "@Catch")",
       "Lamp"},
      {R"("radius": 0.4, )" + light + R"(, "animator": "@:Animator", "spotLight": ["@Light"])",
       "\"trigger\""},
      {R"("radius": 0.4, )" + light + R"(, "spotLight": ["@Light"], "trigger": "@Catch")", "\"animator\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fields);
    const std::string error = ErrorOf(c.fields);
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

TEST_F(HelicopterPrefabTest, ShippedHelicopterArrivesSweepsAndCatchesTheRobber) {
  auto prefab = database.Load<Engine::Assets::Prefab>("prefabs/helicopter/helicopter");
  Engine::Node& root =
      prefab->Instantiate(scene, registry, glm::vec3(0.0f, 20.0f, -6.0f), glm::quat(1, 0, 0, 0));
  auto* helicopter = root.Get<Helicopter>();
  ASSERT_TRUE(helicopter);
  Engine::Node* model = root.FindChild("Model");
  ASSERT_TRUE(model);
  ASSERT_EQ(helicopter->SpotLights().size(), 1u);
  // The size check above makes this index valid.
  Engine::Node& light = *helicopter->SpotLights()[0];
  // The beam is drawn additively: a glow, whatever shape carries it.
  const Engine::Node* beam = light.FindChild("Beam");
  ASSERT_TRUE(beam) << "the beam is drawn";
  if (const auto* cone = beam->Get<Engine::MeshRenderer>())
    EXPECT_EQ(cone->GetSharedMaterial()->mode, Engine::BlendMode::Additive);
  else
    EXPECT_TRUE(beam->Get<Engine::LineRenderer>()) << "the beam is drawn";

  // The catch volume: a trigger tagged "Obstacle", off until a hit.
  Engine::Node& trigger = helicopter->Trigger();
  EXPECT_EQ(trigger.Tag(), Constants::Tag::Obstacle);
  auto* volume = trigger.Get<Engine::Collider>();
  ASSERT_TRUE(volume);
  EXPECT_TRUE(volume->IsTrigger());
  EXPECT_FALSE(trigger.ActiveSelf());

  // Waiting: out of sight, lights off.
  loop.Run(10);
  EXPECT_FALSE(model->ActiveInHierarchy());
  EXPECT_FALSE(light.ActiveSelf());

  // Queued, not called: the caller runs it in the next Update and clears it, so it fires once,
  // during the step below.
  caller.call = [helicopter] { helicopter->Activate(); };
  loop.Step(1.0f / 60.0f);
  EXPECT_TRUE(model->ActiveInHierarchy());
  EXPECT_EQ(helicopter->CurrentPhase(), Phase::Arriving);
  // Gives the arrival up to 240 frames, 4 seconds, and stops at the first sweeping frame. The
  // assertion after it catches a run that ended on the limit.
  for (int frame = 0; frame < 240 && helicopter->CurrentPhase() != Phase::Sweeping; ++frame)
    loop.Step(1.0f / 60.0f);
  ASSERT_EQ(helicopter->CurrentPhase(), Phase::Sweeping);
  EXPECT_TRUE(light.ActiveInHierarchy());
  // The root stays where it was instantiated and the model moves under it, so a local position
  // near zero means the flight has ended at the root.
  EXPECT_LT(glm::length(model->LocalPosition()), 0.3f) << "arrived in front of its floor";

  // Straight ahead of the light, 5 units out, which the sweep passes through.
  const glm::vec3 ahead =
      glm::normalize(glm::vec3(0.0f, light.Forward().y, std::hypot(light.Forward().x, light.Forward().z)));
  // `ahead` keeps the beam's pitch but turns its yaw to +Z. A forward of (0.48, -0.6, 0.64) has a
  // horizontal length of 0.8 and becomes (0, -0.6, 0.8), placing the robber at (0, -3, 4) from the
  // light.
  robber.SetPosition(light.Position() + 5.0f * ahead);
  // The robber stands still while the beam swings, so the lock may take a while: up to 300 frames,
  // 5 seconds.
  for (int frame = 0; frame < 300 && helicopter->CurrentPhase() != Phase::Locked; ++frame)
    loop.Step(1.0f / 60.0f);
  ASSERT_EQ(helicopter->CurrentPhase(), Phase::Locked);
  // The overlap is reported through the frame loop, so a few frames pass before the log is read.
  loop.Run(5);
  ASSERT_FALSE(robberTriggers.entered.empty());
  // Looks at the first entry, so no other volume may have touched the robber earlier.
  EXPECT_EQ(&robberTriggers.entered.front()->GetNode(), &trigger);

  // Called while locked, the reset must undo the whole run: model hidden, catch volume and light
  // off again.
  helicopter->Reset();
  loop.Run(2);
  EXPECT_FALSE(model->ActiveInHierarchy());
  EXPECT_FALSE(trigger.ActiveSelf());
  EXPECT_FALSE(light.ActiveSelf());
}
