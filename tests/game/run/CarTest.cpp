/*
 * Drives the car prefab through its escape and checks what other code sees of it: the animator
 * state, the car's local offset, the count of OnLeft events and the bubble over its dialogue
 * point. A fixture adds the car to the dialogue scene and steps one frame; a test then calls
 * Launch or Reset and steps the loop, since the animator answers on the next frame. Times come
 * from the game clock and the escape's length from the controller asset. The last test needs no
 * scene and loads a faulty prefab from a temporary folder.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "DialogueFixture.h"
#include "engine/animation/Animator.h"
#include "engine/assets/AssetError.h"
#include "game/run/car/Car.h"

using DialogueTest::kFrame;
using Gameplay::Car;

namespace {

// The shipped getaway car at the foot of a building, with a listener on OnLeft.
struct CarTest : DialogueTest::DialogueFixture {
  CarTest() {
    Engine::Node& getaway = database.Load<Engine::Assets::Prefab>("prefabs/car/car")
                                ->Instantiate(scene, registry, {4.0f, 0.0f, -3.0f}, glm::quat(1, 0, 0, 0));
    car = getaway.GetInChildren<Car>();
    // A new fixture is built for each test but the static counter lives on, so it starts again
    // from zero here.
    s_left = 0;
    token = Car::OnLeft.Subscribe(&CountLeft);
    loop.Step(kFrame);
  }
  // OnLeft is static and outlives the fixture; a subscription left behind would go on counting
  // during later tests.
  ~CarTest() override { Car::OnLeft.Unsubscribe(token); }

  static void CountLeft() { ++s_left; }
  Engine::AnimatorStateInfo State() const { return car->GetAnimator()->GetCurrentStateInfo(0); }
  // Local to the parent node, so the spawn point (4, 0, -3) drops out and a parked car reads about
  // zero.
  glm::vec3 Offset() const { return car->GetNode().LocalPosition(); }
  float EscapeLength() {
    const auto controller = database.Load<Engine::AnimatorController>("animators/car/car");
    for (const auto& s : controller->layers[0].states)
      if (s.name == "CarEscape") return s.Length();
    return 0.0f;
  }

  static inline int s_left = 0;
  Car* car = nullptr;
  Engine::EventToken token;
};

}  // namespace

TEST_F(CarTest, WaitsForTheRobberThenDrivesOffAndSaysItHasLeftOnce) {
  ASSERT_TRUE(car);
  ASSERT_TRUE(car->GetAnimator());
  EXPECT_TRUE(State().IsName("Idle"));
  ASSERT_TRUE(car->DialoguePoint());
  EXPECT_TRUE(car->DialoguePoint()->IsChildOf(car->GetNode()));
  const float length = EscapeLength();
  // Guards the checks below: a missing state gives 0, and a much shorter escape would leave too
  // little room around the 2.1 s wait.
  ASSERT_GT(length, 3.0f);

  const double launched = Engine::Time::Now();
  car->Launch();
  loop.Step(kFrame);
  EXPECT_TRUE(State().IsName("CarEscape"));
  // The robber moves to the finish point for 1 s and jumps in for 1 s: the car is still there.
  Engine::Node& robber = scene.CreateNode("Robber");
  robber.SetPosition(car->GetNode().Position() + glm::vec3(0.0f, 1.0f, 0.0f));
  // Frames end on multiples of 0.0625 s, so the wait stops 34 frames after Launch, at 2.125 s.
  Until([&] { return Engine::Time::Now() - launched >= 2.1; });
  EXPECT_LT(glm::length(Offset()), 0.01f);
  robber.SetParent(&car->GetNode(), true);
  const glm::vec3 seated = robber.Position();

  Until([&] { return s_left > 0; }, length + 1.0);
  EXPECT_EQ(s_left, 1);
  EXPECT_GT(Offset().x, 15.0f) << "gone off the street when it says it has left";
  EXPECT_GT(robber.Position().x, seated.x + 15.0f) << "the robber rides along";
  loop.Run(40, kFrame);
  EXPECT_EQ(s_left, 1) << "the escape ends where it is and says so once";
}

TEST_F(CarTest, LaunchRestartsTheEscapeFromItsBeginningWhateverTheCarDoes) {
  struct Case {
    const char* what;
    int framesBefore;  // escape frames played before the launch; -1: idle, never launched
  };
  // The cases share one car and depend on their order: idle holds only because it comes first. 50
  // frames are 3.125 s and 120 frames are 7.5 s of play.
  const Case cases[] = {{"idle", -1}, {"mid-escape", 50}, {"after the escape", 120}};
  for (const Case& c : cases) {
    if (c.framesBefore >= 0) {
      car->Launch();
      loop.Run(c.framesBefore, kFrame);
    }
    car->Launch();
    loop.Step(kFrame);
    EXPECT_TRUE(State().IsName("CarEscape")) << c.what;
    // Exactly zero: the frame that takes the trigger must enter the state without advancing it.
    EXPECT_EQ(State().normalizedTime, 0.0f) << c.what;
    EXPECT_LT(glm::length(Offset()), 0.01f) << c.what << ": back at its start";
  }
}

TEST_F(CarTest, ResetReturnsToIdleAndAnEarlierResetNeverCancelsAnEscape) {
  car->Launch();
  loop.Run(60, kFrame);
  ASSERT_GT(Offset().x, 1.0f);
  car->Reset();
  loop.Step(kFrame);
  EXPECT_TRUE(State().IsName("Idle"));
  EXPECT_LT(glm::length(Offset()), 0.01f) << "back at the foot of the building at once";

  // At the first start the car is reset while already idle: nothing consumes the trigger.
  car->Reset();
  loop.Run(10, kFrame);
  car->Launch();
  loop.Run(4, kFrame);
  EXPECT_TRUE(State().IsName("CarEscape")) << "a stale Reset sent the car back";
  Until([&] { return s_left > 0; }, EscapeLength() + 1.0);
  EXPECT_EQ(s_left, 1);
}

TEST_F(CarTest, LeftRaisesOnlyForListeners) {
  car->Left();
  EXPECT_EQ(s_left, 1);
  Car::OnLeft.Unsubscribe(token);
  // Cleared so the destructor does not hand the same subscription back a second time.
  token = {};
  EXPECT_FALSE(Car::OnLeft.HasHandlers());
  car->Left();  // nobody listens: nothing happens
  EXPECT_EQ(s_left, 1);
}

TEST_F(CarTest, TheDriversBubbleFollowsTheCarDrivingOff) {
  ASSERT_FALSE(dialogue->win.empty());
  const double launched = Engine::Time::Now();
  car->Launch();
  // The car stands still for the first 2.1 s; speaking now puts the bubble up just before it
  // drives off.
  Until([&] { return Engine::Time::Now() - launched >= 2.1; });
  caller->Run(dialogue->SayComplete(*car, 0, false));
  Gameplay::DialogueCloud* cloud = Cloud();
  ASSERT_TRUE(cloud);
  EXPECT_EQ(cloud->Target(), car->DialoguePoint());
  const float startX = cloud->GetNode().Position().x;
  loop.Run(12, kFrame);
  const glm::vec3 expected = camera->WorldToScreenPoint(car->DialoguePoint()->Position());
  // Updated before this frame's animation moved the car: at most one frame behind.
  EXPECT_GT(cloud->GetNode().Position().x, startX + 10.0f);
  EXPECT_NEAR(cloud->GetNode().Position().x, expected.x, 60.0f);
}

TEST(CarAuthoringTest, TheDialoguePointIsRequired) {
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("rappel-car-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "prefabs");
  // The temporary stream closes at the end of the statement, so the file is complete before Load
  // reads it.
  std::ofstream(root / "prefabs/car.json")
      << R"({ "name": "Car", "components": [ { "type": "Animator" }, { "type": "Car" } ] })";
  Engine::BehaviourRegistry behaviours;
  Engine::Assets::ComponentRegistry registry;
  Engine::Assets::AssetDatabase database{root, &registry};
  DialogueTest::RegisterModules(database, registry, behaviours);
  try {
    database.Load<Engine::Assets::Prefab>("prefabs/car");
    ADD_FAILURE() << "loaded without an error";
  } catch (const Engine::Assets::AssetError& error) {
    EXPECT_EQ(error.File(), "prefabs/car.json");
    EXPECT_NE(std::string(error.what()).find("missing required field \"dialoguePoint\""), std::string::npos)
        << error.what();
  }
  std::filesystem::remove_all(root);
}
