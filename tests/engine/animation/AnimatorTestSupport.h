/*
 * Supplies what the animation tests share: clips without any content, a behaviour that logs its
 * callbacks, and a fixture owning one scene with one node. Make finalizes a controller and puts an
 * animator on that node, Step runs evaluations, and State turns the current state back into a
 * short name for comparing.
 */
#pragma once
// Small controllers built in code, a journal of behaviour callbacks, and a fixture that
// drives the animation system by hand.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/animation/AnimationSystem.h"
#include "engine/animation/Animator.h"
#include "engine/core/Scene.h"

namespace AnimationTest {

inline std::shared_ptr<Engine::AnimationClip> Clip(float length, bool loop = false) {
  auto clip = std::make_shared<Engine::AnimationClip>();
  clip->length = length;
  clip->loop = loop;
  return clip;
}

// Writes "<name>.enter", "<name>.update", "<name>.exit" into a journal.
struct Recorder : Engine::StateMachineBehaviour {
  // Not owned: the journal has to outlive every animator that holds this recorder.
  std::vector<std::string>* journal;
  std::string name;
  bool recordUpdates;
  Recorder(std::vector<std::string>* j, std::string n, bool updates = true)
      : journal(j), name(std::move(n)), recordUpdates(updates) {}
  void OnStateEnter(Engine::Animator&, const Engine::AnimatorStateInfo&, int) override {
    journal->push_back(name + ".enter");
  }
  void OnStateUpdate(Engine::Animator&, const Engine::AnimatorStateInfo&, int) override {
    if (recordUpdates) journal->push_back(name + ".update");
  }
  void OnStateExit(Engine::Animator&, const Engine::AnimatorStateInfo&, int) override {
    journal->push_back(name + ".exit");
  }
};

struct AnimatorFixture : testing::Test {
  // Declared before the scene and so destroyed after it, which keeps recorders' pointers valid
  // while the scene goes down.
  std::vector<std::string> journal;
  Engine::Scene scene;
  // Both references come from the scene, so it must be declared above them.
  Engine::AnimationSystem& system = scene.GetOrAddSystem<Engine::AnimationSystem>();
  Engine::Node& node = scene.CreateNode("Robber");

  void Step(float seconds, int frames = 1) {
    for (int i = 0; i < frames; ++i) system.Evaluate(seconds, seconds);
  }
  Engine::Animator& Make(const std::shared_ptr<Engine::AnimatorController>& controller) {
    // An ASSERT would need a void function, so after a failure the test carries on.
    EXPECT_EQ(controller->Finalize(), "");
    return node.AddComponent<Engine::Animator>(controller);
  }
  std::string State(const Engine::Animator& animator, int layer = 0) const {
    const Engine::AnimatorStateInfo info = animator.GetCurrentStateInfo(layer);
    // A state with a name not listed here comes back as "?".
    for (const char* name : {"Idle", "Run", "Jump", "Fall", "Boost", "A", "B", "C", "Open", "Close"})
      if (info.IsName(name)) return name;
    return "?";
  }
};

}  // namespace AnimationTest
