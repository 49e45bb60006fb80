#pragma once
// A scene with a pool, physics, animation and the helicopter registered, an assets folder of
// its own (PoolFixture), a robber-like body on the "Player" layer and a test helicopter
// template with two lights:
//   "Light A" at the origin, level, sweeping yaw -40..40 in 1 s (linear); the one cast.
//   "Light B" at y = 3, pitched 20 degrees down, sweeping in step.
// Its animator waits in "Waiting" (a 3 s clip), enters "Arrive" (1 s) on "Activate", then
// "Hover"; "Reset" from any state goes back to "Waiting".
#include <functional>
#include <utility>

#include "../foundation/PoolFixture.h"
#include "engine/animation/AnimationAssets.h"
#include "engine/animation/Animator.h"
#include "engine/animation/BehaviourRegistry.h"
#include "engine/core/Layers.h"
#include "engine/core/Rotation.h"
#include "engine/physics/PhysicsAssets.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/RenderAssets.h"
#include "engine/tween/TweenManager.h"
#include "game/obstacles/ObstaclesRegistration.h"
#include "game/obstacles/helicopter/Helicopter.h"

namespace HelicopterTest {

using Gameplay::Obstacles::Helicopter;

// Runs one call in the next Update, as the obstacle controller wakes helicopters from the
// game state's tick.
struct UpdateCall : Engine::Component {
  std::function<void()> call;
  void Update() override {
    if (call) std::exchange(call, nullptr)();
  }
};

// Counts the trigger volumes the robber starts to overlap.
struct TriggerLog : Engine::Component {
  std::vector<Engine::Collider*> entered;
  void OnTriggerEnter(Engine::Collider& other) override { entered.push_back(&other); }
};

inline const Engine::BehaviourRegistry& NoBehaviours() {
  static const Engine::BehaviourRegistry behaviours;
  return behaviours;
}

// A yaw read-back in (-180, 180].
inline float SignedYaw(const Engine::Node& node) {
  const float yaw = node.LocalEulerAngles().y;
  return yaw > 180.0f ? yaw - 360.0f : yaw;
}

class HelicopterFixture : public PoolTest::PoolFixture {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  HelicopterFixture() {
    Engine::RegisterPhysicsComponents(registry);
    Engine::RegisterRenderAssets(database, registry);
    Engine::RegisterAnimationAssets(database, registry, NoBehaviours());
    if (!registry.Has("Helicopter")) Game::RegisterObstaclesComponents(registry);
    Game::RegisterObstaclesAssetLoaders(database);
    Write("animators/test-heli", R"({
      "parameters": [ { "name": "Activate", "type": "trigger" }, { "name": "Reset", "type": "trigger" } ],
      "entry": "Waiting",
      "states": [
        { "name": "Waiting", "clip": { "length": 3, "loop": true },
          "transitions": [ { "to": "Arrive", "conditions": [ { "parameter": "Activate" } ] } ] },
        { "name": "Arrive", "clip": { "length": 1 }, "transitions": [ { "to": "Hover", "exitTime": 1 } ] },
        { "name": "Hover", "clip": { "length": 2, "loop": true } } ],
      "anyState": [ { "to": "Waiting", "conditions": [ { "parameter": "Reset" } ] } ] })");
    robber.SetLayer(Engine::Layers::kPlayer);
    robber.SetTag("Player");
    robber.AddComponent<Engine::Rigidbody>().SetKinematic(true);
    robber.AddComponent<Engine::SphereCollider>().SetRadius(0.3f);
    PlaceRobber({30.0f, 0.0f, 0.0f});  // far from every beam
  }

  void Write(const std::string& path, const std::string& text) {
    const auto file = root / (path + ".json");
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
  }

  // The test template. Its lights and catch volume are authored switched on, which no clone
  // may keep: a helicopter starts Waiting.
  const Engine::Assets::Prefab& HelicopterTemplate() {
    return Template("prefabs/test-heli", R"({
      "name": "TestHelicopter",
      "components": [
        { "type": "Animator", "controller": "animators/test-heli" },
        { "type": "Helicopter", "radius": 0.25, "animator": "@:Animator",
          "lightAnimation": { "duration": 1, "widthAngleBounds": { "min": -40, "max": 40 }, "ease": "Linear" },
          "spotLight": [ "@Light A", "@Light B" ], "trigger": "@Catch" } ],
      "children": [
        { "name": "Light A", "rotation": [0, -40, 0] },
        { "name": "Light B", "position": [0, 3, 0], "rotation": [20, 0, 0] },
        { "name": "Catch", "tag": "Obstacle",
          "components": [ { "type": "SphereCollider", "isTrigger": true, "radius": 0.5 } ] } ] })");
  }

  Helicopter& Spawn(const glm::vec3& position = glm::vec3(0.0f)) {
    Helicopter* helicopter =
        pool.PopOrCreate<Helicopter>(HelicopterTemplate(), position, glm::quat(1, 0, 0, 0), &container);
    EXPECT_TRUE(helicopter);
    return *helicopter;
  }

  void PlaceRobber(const glm::vec3& position) { robber.SetPosition(position); }

  // Activate from inside a frame's Update, then that frame.
  void Activate(Helicopter& helicopter) {
    caller.call = [&helicopter] { helicopter.Activate(); };
    loop.Step(kFrame);
  }
  void Run(float seconds) { loop.Run(static_cast<int>(seconds / kFrame + 0.5f), kFrame); }
  // Frames until `done` holds (at most `seconds`); false when it never did.
  template <typename F>
  bool RunUntil(F&& done, float seconds) {
    for (int frame = 0; frame < static_cast<int>(seconds / kFrame); ++frame) {
      if (done()) return true;
      loop.Step(kFrame);
    }
    return done();
  }

  int ActiveTweens() { return Engine::Tweens::Of(scene).ActiveCount(); }

  Engine::Node& robber = scene.CreateNode("Robber");
  TriggerLog& robberTriggers = robber.AddComponent<TriggerLog>();
  UpdateCall& caller = scene.CreateNode("Caller").AddComponent<UpdateCall>();
};

}  // namespace HelicopterTest
