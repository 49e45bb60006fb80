/*
 * Drives a two-state animator, from Start to Idle on the trigger Go, and checks that StartAction
 * raises its static OnComplete when the state is left and not before. Scene, loop and animator are
 * new for each fixture test, but the event is shared by the whole process. The last test instead
 * finds the behaviour by name in a registry and checks the type it creates.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/animation/BehaviourRegistry.h"
#include "engine/core/Scene.h"
#include "engine/loop/FrameLoop.h"
#include "game/GameComponents.h"
#include "game/flow/StartAction.h"

using namespace Engine;
using Gameplay::Animations::StartAction;

namespace {

struct StartActionTest : testing::Test {
  Scene scene;
  FrameLoop loop{scene};
  Animator* animator = nullptr;

  StartActionTest() {
    auto controller = std::make_shared<AnimatorController>();
    controller->AddTrigger("Go");
    controller->AddState("Start").AddBehaviour<StartAction>("StartAction");
    controller->AddState("Idle");
    controller->AddTransition("Start", "Idle").When("Go");
    EXPECT_EQ(controller->Finalize(), "");
    animator = &scene.CreateNode("Robber").AddComponent<Animator>(controller);
  }
  // The event outlives the fixture. A handler left behind would hold a pointer to a dead vector
  // and make HasHandlers true in the next test.
  ~StartActionTest() override { StartAction::OnComplete.Clear(); }
};

}  // namespace

TEST_F(StartActionTest, LeavingTheStateRaisesOnCompleteInSubscriptionOrder) {
  std::vector<int> calls;
  auto* journal = &calls;
  StartAction::OnComplete.Subscribe([journal] { journal->push_back(1); });
  StartAction::OnComplete.Subscribe([journal] { journal->push_back(2); });
  loop.Run(3);
  EXPECT_TRUE(calls.empty());  // entering and staying in the state announce nothing
  animator->SetTrigger("Go");
  loop.Step(1.0f / 60.0f);
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));
  // Further frames in Idle show one announcement per exit, not one per frame.
  loop.Run(3);
  EXPECT_EQ(calls.size(), 2u);
}

TEST_F(StartActionTest, ExitWithoutSubscribersDoesNothing) {
  ASSERT_FALSE(StartAction::OnComplete.HasHandlers());
  loop.Step(1.0f / 60.0f);
  animator->SetTrigger("Go");
  loop.Step(1.0f / 60.0f);
  EXPECT_EQ(animator->GetCurrentStateInfo().shortNameHash, StringToHash("Idle"));
}

TEST(GameBehavioursTest, StartActionIsRegisteredByName) {
  BehaviourRegistry behaviours;
  Game::RegisterGameBehaviours(behaviours);
  const BehaviourRegistry::Entry* entry = behaviours.Find("StartAction");
  ASSERT_TRUE(entry);
  EXPECT_TRUE(dynamic_cast<StartAction*>(entry->create().get()));
}
