// The environment controller over a real run's world: loading a level, the menu reset, the
// intro exchange, the capture and crash records and sequences, and the finish.
#include <gtest/gtest.h>

#include <string>

#include "RunFixture.h"
#include "engine/core/Log.h"
#include "engine/rope/RopeCollider.h"
#include "game/character/animation/CharacterAnimationController.h"
#include "game/foundation/PoolObject.h"
#include "game/level/building/Floor.h"
#include "game/level/building/Roof.h"
#include "game/obstacles/roof/RoofPolice.h"

using namespace RunTest;
using Controllers::EnvironmentController;
using Gameplay::Character::MoveState;
using Level::AdditionType;

namespace {

struct EnvironmentControllerTest : RunFixture {
  // The officer placed on the given floor by the layout.
  Gameplay::Obstacles::Police* OfficerOn(int floor) {
    for (Pool::PoolObject* addition : obstacles->Additions())
      if (auto* police = addition->GetNode().Get<Gameplay::Obstacles::Police>())
        if (builder.GetFloorNumber(police->GetNode().Position()) == floor) return police;
    return nullptr;
  }
  glm::vec3 FloorMiddle(int floor) const {
    const Level::Building::Floor& f = *builder.Floors()[static_cast<std::size_t>(floor - 1)];
    return f.GetNode().Position() + glm::vec3(0.0f, 1.5f, 0.0f);
  }
  const std::string& Phrase(const std::vector<Gameplay::DialogueSystem::Phrase>& list, int index) {
    return list[static_cast<std::size_t>(index)].Text(1);
  }
  // The robber on the rope, as in a descent (the caught animation leaves from there).
  void Hang(const glm::vec3& position) {
    robberNode->SetPosition(position);
    loop.Step(kFrame);  // the level load's "Reset" is taken first
    Model().Play("Hang");
    loop.Step(kFrame);
    ASSERT_TRUE(InState(Model(), "Hang"));
  }
  bool InState(const Engine::Animator& animator, const char* state) const {
    return animator.GetCurrentStateInfo(0).IsName(state);
  }
  // In the state or blending into it.
  bool Entering(const Engine::Animator& animator, const char* state) const {
    return InState(animator, state) || animator.GetNextStateInfo(0).IsName(state);
  }
};

TEST_F(EnvironmentControllerTest, LoadLevelReplacesTheBuildingAndPutsRobberAndRopeAtTheRoof) {
  environment.LoadLevel(
      MakeLevel(3, {{2, AdditionType::PoliceLeft, AdditionType::None, AdditionType::AirConditioner}}));
  EXPECT_EQ(builder.Floors().size(), 3u);
  EXPECT_EQ(obstacles->Additions().size(), 3u);  // the officer, his room and the air conditioner
  const float roofY = builder.HeightBounds().max.y;
  EXPECT_EQ(robber->Position(), builder.HeightBounds().max);
  EXPECT_FLOAT_EQ(rope->GetNode().Position().y, roofY);
  EXPECT_EQ(environment.BuildingRenderers(), builder.Renderers());

  // A second, taller level: the first one's pieces and obstacles went back to the pool first.
  const std::size_t created = pool.CreatedCount();
  environment.LoadLevel(MakeLevel(3));
  EXPECT_EQ(pool.CreatedCount(), created);  // every piece came back out of the pool
  EXPECT_TRUE(obstacles->Additions().empty());
  environment.LoadLevel(MakeLevel(6));
  EXPECT_EQ(builder.Floors().size(), 6u);
  EXPECT_GT(builder.HeightBounds().max.y, roofY);
  EXPECT_EQ(robber->Position(), builder.HeightBounds().max);
  EXPECT_FLOAT_EQ(rope->GetNode().Position().y, builder.HeightBounds().max.y);
}

TEST_F(EnvironmentControllerTest, ResetAndMenuResetBringEverythingBackWithoutRebuilding) {
  environment.LoadLevel(MakeLevel(4));
  environment.Reset();
  environment.MenuReset();
  loop.Step(kFrame);
  const glm::vec3 cameraAtMenu = camera->GetNode().Position();
  Engine::Node* firstFloor = &builder.Floors()[0]->GetNode();

  // A run that went wrong: the robber fell, the rope let go, the camera glided, the car left.
  environment.StartGame();
  robber->Lose();
  camera->MoveDown();
  car->Launch();
  Seconds(1.5);
  ASSERT_FALSE(Attached());
  ASSERT_TRUE(InState(CarAnimator(), "CarEscape"));

  environment.Reset();
  environment.MenuReset();
  loop.Step(kFrame);
  EXPECT_EQ(&builder.Floors()[0]->GetNode(), firstFloor);  // the same building
  EXPECT_TRUE(InState(CarAnimator(), "Idle"));
  EXPECT_TRUE(Attached());
  EXPECT_FLOAT_EQ(rope->LastY(), 0.0f);
  EXPECT_NEAR(glm::distance(robber->Position(), builder.HeightBounds().max), 0.0f, 1e-4f);
  EXPECT_NEAR(glm::distance(camera->GetNode().Position(), cameraAtMenu), 0.0f, 1e-3f);
  EXPECT_FALSE(builder.GetRoof()->Collider()->IsEnabled());
  EXPECT_TRUE(InState(*builder.RoofSpeaker()->GetNode().Get<Engine::Animator>(), "Idle"));
}

TEST_F(EnvironmentControllerTest, StartPlaysBothRoofLinesBeforeTheDescentBegins) {
  environment.LoadLevel(MakeLevel(4));
  environment.Reset();
  environment.MenuReset();
  loop.Step(kFrame);

  environment.StartGame();
  EXPECT_TRUE(builder.GetRoof()->Collider()->IsEnabled());
  loop.Step(kFrame);
  EXPECT_TRUE(InState(*builder.RoofSpeaker()->GetNode().Get<Engine::Animator>(), "Move"));
  ASSERT_EQ(Bubbles(), std::vector<std::string>{Phrase(dialogue->roof, 0)});

  // The robber answers once the officer's bubble has shown and showDelay has passed, and the
  // descent begins the same way after his own line.
  const double answer = Until([&] { return BubbleCount() == 2; });
  EXPECT_GE(answer, kShowDelay);
  ASSERT_EQ(BubbleCount(), 2u);
  EXPECT_EQ(Bubbles()[1], Phrase(dialogue->roof, 1));
  EXPECT_FALSE(InState(Logic(), "Move"));
  const double descent = Until([&] { return InState(Logic(), "Move"); });
  EXPECT_GE(descent, kShowDelay);
  EXPECT_LT(descent, kShowDelay + 1.0);
}

TEST_F(EnvironmentControllerTest, SearchlightCaptureSkipsTheOfficerLineAndEndsInTheLoss) {
  environment.LoadLevel(MakeLevel(4));
  Hang(FloorMiddle(3));
  EXPECT_EQ(environment.Lose(), nullptr);

  MoveState::OnCaught.Raise(nullptr);
  ASSERT_NE(environment.Lose(), nullptr);
  EXPECT_EQ(environment.Lose()->Floor, 3);
  EXPECT_EQ(environment.Lose()->Obstacle, "Helicopter");
  loop.Step(kFrame);
  EXPECT_TRUE(Entering(Model(), "Caught"));  // at once: there is no officer line to wait for
  EXPECT_EQ(BubbleCount(), 0u);

  Until([&] { return BubbleCount() == 1; });
  const double bubbleAt = Engine::Time::Now();
  EXPECT_EQ(Bubbles(), std::vector<std::string>{Phrase(dialogue->caught, 1)});
  EXPECT_TRUE(Outcomes::journal.empty());
  // The robber's line finishes the capture: the loss follows its show, without showDelay.
  Until([&] { return !Outcomes::journal.empty(); });
  EXPECT_EQ(Outcomes::journal, std::vector<std::string>{"Lose"});
  EXPECT_LT(Outcomes::loseAt - bubbleAt, kShowDelay);
  EXPECT_FALSE(Attached());
}

TEST_F(EnvironmentControllerTest, OfficerCaptureSaysHisLineThenTheCaughtAnimationThenTheRobbersLine) {
  environment.LoadLevel(
      MakeLevel(4, {{2, AdditionType::PoliceRight, AdditionType::None, AdditionType::None}}));
  Gameplay::Obstacles::Police* officer = OfficerOn(2);
  ASSERT_NE(officer, nullptr);
  Hang(FloorMiddle(2));

  MoveState::OnCaught.Raise(officer);
  EXPECT_EQ(environment.Lose()->Floor, 2);
  EXPECT_EQ(environment.Lose()->Obstacle, "Police");
  // The caught animation waits for the officer's line and its showDelay.
  loop.Step(kFrame);
  EXPECT_EQ(Bubbles(), std::vector<std::string>{Phrase(dialogue->caught, 0)});
  EXPECT_FALSE(Entering(Model(), "Caught"));
  const double caughtAfter = Until([&] { return Entering(Model(), "Caught"); });
  EXPECT_GE(caughtAfter, kShowDelay);
  EXPECT_EQ(BubbleCount(), 1u);

  Until([&] { return BubbleCount() == 2; });
  ASSERT_EQ(BubbleCount(), 2u);
  EXPECT_EQ(Bubbles()[1], Phrase(dialogue->caught, 1));
  const double bubbleAt = Engine::Time::Now();
  Until([&] { return !Outcomes::journal.empty(); });
  EXPECT_EQ(Outcomes::journal, std::vector<std::string>{"Lose"});
  EXPECT_LT(Outcomes::loseAt - bubbleAt, kShowDelay);
}

TEST_F(EnvironmentControllerTest, CrashRecordsTheConditionerAndStartsNothing) {
  environment.LoadLevel(MakeLevel(4));
  struct Case {
    const char* where;
    std::function<glm::vec3()> position;
    int floor;
  };
  const Case cases[] = {
      {"on floor 1", [&] { return FloorMiddle(1); }, 1},
      {"on floor 4", [&] { return FloorMiddle(4); }, 4},
      {"above the roof", [&] { return builder.HeightBounds().max + glm::vec3(0, 20, 0); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    robberNode->SetPosition(c.position());
    const std::size_t routines = scene.Routines().RunningCount();
    MoveState::OnBreak.Raise();
    ASSERT_NE(environment.Lose(), nullptr);
    EXPECT_EQ(environment.Lose()->Floor, c.floor);
    EXPECT_EQ(environment.Lose()->Obstacle, "Conditioner");
    EXPECT_EQ(scene.Routines().RunningCount(), routines);
  }
  Seconds(3.0);
  EXPECT_TRUE(Outcomes::journal.empty());  // the robber's lose state ends the run, not the crash
  EXPECT_EQ(BubbleCount(), 0u);
}

TEST_F(EnvironmentControllerTest, CaptureOutsideEveryFloorRecordsFloorZero) {
  environment.LoadLevel(MakeLevel(2));
  robberNode->SetPosition(builder.HeightBounds().max + glm::vec3(0, 30, 0));
  MoveState::OnCaught.Raise(nullptr);
  EXPECT_EQ(environment.Lose()->Floor, 0);
  // A later win keeps the record.
  Until([&] { return !Outcomes::journal.empty(); });
  environment.Complete();
  EXPECT_EQ(environment.Lose()->Obstacle, "Helicopter");
}

TEST_F(EnvironmentControllerTest, CompleteLaunchesTheCarThenGlidesXAndYTogetherAndLetsGoAtTheEnd) {
  environment.LoadLevel(MakeLevel(3));
  environment.Reset();
  environment.MenuReset();
  robberNode->SetPosition(builder.HeightBounds().min + glm::vec3(-2.0f, 3.0f, 0.0f));
  loop.Step(kFrame);
  const glm::vec3 start = robber->Position();
  const glm::vec3 finish = builder.FinishJumpPosition();

  Engine::Sequence glide = environment.Complete();
  EXPECT_TRUE(glide.IsActive());
  EXPECT_FLOAT_EQ(glide.Duration(), EnvironmentController::kFinishMoveDuration);
  loop.Step(kFrame);
  EXPECT_TRUE(InState(CarAnimator(), "CarEscape"));  // before the robber is anywhere near

  Seconds(0.5 - kFrame);
  const glm::vec3 half = robber->Position();
  // Both axes are on their way at the same time, neither there yet.
  EXPECT_GT(half.x, start.x + 0.1f * (finish.x - start.x));
  EXPECT_LT(half.x, finish.x);
  EXPECT_LT(half.y, start.y + 0.1f * (finish.y - start.y));
  EXPECT_GT(half.y, finish.y);
  EXPECT_TRUE(Attached());

  Seconds(0.5 - 2 * kFrame);
  EXPECT_TRUE(Attached());  // not before the y glide has ended
  Seconds(2 * kFrame);
  EXPECT_FALSE(glide.IsActive());
  EXPECT_NEAR(robber->Position().x, finish.x, 1e-3f);
  EXPECT_NEAR(robber->Position().y, finish.y, 1e-3f);
  EXPECT_FALSE(Attached());

  // Then the jump into the car, and the driver's line once he rides along.
  Until([&] { return robberNode->Parent() == &car->GetNode(); }, 5.0);
  EXPECT_EQ(robberNode->Parent(), &car->GetNode());
  Until([&] { return BubbleCount() == 1; }, 5.0);
  EXPECT_EQ(Bubbles(), std::vector<std::string>{Phrase(dialogue->win, 0)});
}

TEST_F(EnvironmentControllerTest, WithoutARunnerTheSequencesAreLoggedNotPlayed) {
  environment.LoadLevel(MakeLevel(2));
  scene.Destroy(runner.GetNode());
  loop.Step(kFrame);
  Engine::LogCapture log;
  MoveState::OnCaught.Raise(nullptr);
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "no CoroutineRunner"));
}

}  // namespace
