/*
 * Builds a small running game for tests: modules are registered, the dialogue prefab is
 * instantiated in a scene, and the loop is stepped once before a test begins. Caller runs a
 * dialogue routine as a component would and records when it ended; Until steps the loop until
 * something holds. Bubbles are read back as children of the system's container, and the pool
 * counts how many were made. Game time passes when a test steps the loop.
 */
#pragma once
// The shipped dialogue system on a 540 x 960 screen, with a pool, a main camera looking along
// +Z and speakers whose dialogue points the tests move. Frames are 1/16 s, a step time is
// exact in binary.
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <glm/vec3.hpp>

#include "engine/animation/AnimationAssets.h"
#include "engine/animation/BehaviourRegistry.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/loop/FrameLoop.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderAssets.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiSystem.h"
#include "game/foundation/PoolManager.h"
#include "game/run/RunRegistration.h"
#include "game/run/dialogue/DialogueCloud.h"
#include "game/run/dialogue/DialogueSystem.h"
#include "game/run/dialogue/ISpeakable.h"

namespace DialogueTest {

constexpr float kFrame = 1.0f / 16.0f;

struct Speaker : Gameplay::ISpeakable {
  // Null means a speaker without a dialogue point, for which the system is expected to show
  // nothing.
  Engine::Node* point = nullptr;
  Engine::Node* DialoguePoint() const override { return point; }
};

// Runs a sequence to its end and notes when it ended.
struct Caller : Engine::Component {
  bool done = false;
  double endedAt = -1.0;
  // Static, with the routine taken by value, so the coroutine frame owns it after Run has
  // returned. A reference would dangle.
  static Engine::Routine Wrap(Caller* self, Engine::Routine inner) {
    co_await std::move(inner);
    self->done = true;
    self->endedAt = Engine::Time::Now();
  }
  void Run(Engine::Routine inner) {
    // Reset before starting, because a routine with nothing to wait for can finish inside
    // StartRoutine. Let one run end before the next, since both write the same two fields.
    done = false;
    endedAt = -1.0;
    StartRoutine(Wrap(this, std::move(inner)));
  }
};

inline void RegisterModules(Engine::Assets::AssetDatabase& database,
                            Engine::Assets::ComponentRegistry& registry,
                            const Engine::BehaviourRegistry& behaviours) {
  Engine::RegisterUiComponents(registry);
  Engine::RegisterRenderAssets(database, registry);
  Engine::RegisterAnimationAssets(database, registry, behaviours);
  if (!registry.Has("DialogueSystem")) Game::RegisterRunComponents(registry);
}

class DialogueFixture : public ::testing::Test {
 protected:
  DialogueFixture() {
    // Registration comes first: loading the prefab below needs its component types known.
    RegisterModules(database, registry, behaviours);
    pool.SetComponentRegistry(registry);
    scene.GetOrAddSystem<Engine::UiSystem>().SetScreenSize({540.0f, 960.0f});
    Engine::Node& cameraNode = scene.CreateNode("Main Camera");
    cameraNode.SetTag("MainCamera");
    cameraNode.SetPosition({0.0f, 0.0f, -20.0f});
    camera = &cameraNode.AddComponent<Engine::Camera>();
    Engine::Node& systemNode = database.Load<Engine::Assets::Prefab>("prefabs/dialogue/dialogue_system")
                                   ->Instantiate(scene, registry);
    dialogue = systemNode.Get<Gameplay::DialogueSystem>();
    officer.point = &scene.CreateNode("OfficerSpeech");
    officer.point->SetPosition({-3.0f, 4.0f, 0.0f});
    robber.point = &scene.CreateNode("RobberSpeech");
    robber.point->SetPosition({2.0f, -1.0f, 0.0f});
    caller = &scene.CreateNode("Run").AddComponent<Caller>();
    loop.Step(kFrame);
  }

  // Seconds of the bubble's show and hide animations, as the shipped controller has them.
  float StateLength(const char* state) {
    const auto controller = database.Load<Engine::AnimatorController>("animators/dialogue/dialogue_cloud");
    for (const auto& layer : controller->layers)
      for (const auto& s : layer.states)
        if (s.name == state) return s.Length();
    // 0 means that no state has this name, so a test should assert a positive length first.
    return 0.0f;
  }

  // The bubbles under the container, in creation order.
  Gameplay::DialogueCloud* Cloud(std::size_t index = 0) const {
    Engine::Node* container = dialogue->Container();
    // A bubble handed back stays a child, so an index can name an idle one. Past the end gives
    // null, which lets a loop stop there.
    return index < container->ChildCount() ? container->Child(index)->Get<Gameplay::DialogueCloud>()
                                           : nullptr;
  }
  std::size_t ShownCount() const {
    std::size_t shown = 0;
    for (std::size_t i = 0; i < dialogue->Container()->ChildCount(); ++i)
      if (Engine::Node* node = dialogue->Container()->Child(i); node->ActiveSelf()) ++shown;
    return shown;
  }
  // Frames until `condition` holds (at most `limit` seconds); the game time it took.
  double Until(const std::function<bool()>& condition, double limit = 20.0) {
    // The condition is tested before the first step, so one that already holds costs no frame.
    // Running out of time is not reported; check the condition again afterwards.
    const double start = Engine::Time::Now();
    while (!condition() && Engine::Time::Now() - start < limit) loop.Step(kFrame);
    return Engine::Time::Now() - start;
  }

  // Declaration order matters: the database takes the registry's address, and the loop and the
  // pool are built on the scene. Destruction goes in reverse, so the scene is gone before the
  // database and the registry.
  Engine::BehaviourRegistry behaviours;
  Engine::Assets::ComponentRegistry registry;
  Engine::Assets::AssetDatabase database{RAPPEL_SOURCE_DIR "/assets", &registry};
  Engine::Scene scene;
  Engine::FrameLoop loop{scene};
  Pool::PoolManager& pool = scene.CreateNode("Pool").AddComponent<Pool::PoolManager>();
  Engine::Camera* camera = nullptr;
  Gameplay::DialogueSystem* dialogue = nullptr;
  Speaker officer;
  Speaker robber;
  Caller* caller = nullptr;
};

}  // namespace DialogueTest
