// The character controller: the reset onto the roof, loss and win, loot, the relays of the
// descent reports, the contacts passed on to the states, the jump into the car, and the
// marker that follows the feet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <algorithm>
#include "CharacterFsmFixture.h"
#include "engine/assets/AssetError.h"
#include "engine/assets/SceneLoader.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/di/Container.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsAssets.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/RenderAssets.h"
#include "engine/rope/Rope.h"
#include "engine/rope/RopeAssets.h"
#include "engine/rope/RopeAttachment.h"
#include "engine/rope/RopeCursor.h"
#include "game/character/CharacterRegistration.h"
#include "game/character/controller/CharacterController.h"
#include "game/character/controller/CharacterFootsFollower.h"
#include "game/character/movement/CharacterMoveController.h"
#include "game/character/movement/PushOffAnimation.h"
#include "game/obstacles/loot/Bonus.h"
#include "game/presentation/PoolEffect.h"
#include "game/ragdoll/RagdollController.h"
#include "game/run/RunRegistration.h"
#include "game/run/rope/RopeController.h"
#include "support/AllocationCounter.h"

using namespace CharacterFsmTest;
using Gameplay::Animations::CharacterAnimationController;
using Gameplay::Animations::StartAction;
using Gameplay::Character::CharacterController;
using Gameplay::Character::CharacterFootsFollower;
using Gameplay::Character::FSM::StateMachine;

namespace {

constexpr float kFrame = 0.125f;  // exact in binary: waits end on a known frame

// The corners are stored as given, without sorting: a test may pass a bottom whose z is above the
// top's. Reset puts the character at the top corner.
Others::Vector3Bounds Range(const glm::vec3& bottom, const glm::vec3& top) {
  Others::Vector3Bounds bounds;
  bounds.min = bottom;
  bounds.max = top;
  return bounds;
}

// Member order matters: the database keeps the address of components, and the loop, the physics
// world, the runner and the container all come from scene, so these owners are declared first and
// destroyed last.
struct CharacterControllerTest : testing::Test {
  Engine::Assets::ComponentRegistry components;
  Engine::BehaviourRegistry behaviours;
  Engine::Assets::AssetDatabase database{std::string(RAPPEL_SOURCE_DIR) + "/assets", &components};
  Engine::Scene scene;
  Engine::FrameLoop loop{scene};
  Engine::PhysicsWorld& physics = scene.GetOrAddSystem<Engine::PhysicsWorld>();
  Others::CoroutineRunner& runner = scene.CreateNode("Runner").AddComponent<Others::CoroutineRunner>();
  Engine::Node& container = scene.CreateNode("Characters");

  // Null until Build, which fills them all; a test that builds again destroys the old robber and
  // rope first.
  Engine::Node* robber = nullptr;
  CharacterController* controller = nullptr;
  Engine::Animator* logic = nullptr;
  Engine::Animator* model = nullptr;
  Controllers::RopeController* rope = nullptr;
  std::vector<Engine::RopeAttachment*> attachments;

  CharacterControllerTest() {
    Engine::RegisterPhysicsComponents(components);
    Engine::RegisterRenderAssets(database, components);
    Engine::RegisterRopeComponents(components);
    Engine::RegisterAnimationAssets(database, components, behaviours);
    Game::RegisterGameComponents(components);
    Game::RegisterGameBehaviours(behaviours);
    // Runs after the game's own behaviours are registered, so JournalState takes only the names
    // that are still free and the real states keep theirs.
    for (const char* name : kBehaviourNames)
      if (!behaviours.Has(name)) behaviours.Register<JournalState>(name);
    // An in-memory prefab stored under a path, so Build loads it just like one from disk. The
    // controller is given two ends: the attachment on the rope's own node and the one on the End
    // child.
    database.SetJson("prefabs/test_rope", nlohmann::json::parse(R"({
      "name": "Rope",
      "components": [
        { "type": "Rope", "restLength": 8 },
        { "type": "RopeCursor" },
        { "type": "RopeAttachment", "particle": "first" },
        { "type": "RopeAttachment", "particle": "last" },
        { "type": "RopeController", "rope": "@:Rope", "cursor": "@:RopeCursor",
          "endAttachments": ["@:RopeAttachment", "@End:RopeAttachment"] }
      ],
      "children": [{ "name": "End", "components": [{ "type": "RopeAttachment", "particle": "last" }] }] })"));
  }
  // The events are static and outlive the test, while their listeners capture the test's local
  // variables by reference. Left subscribed, they would write to dead variables when the next test
  // raises the event.
  ~CharacterControllerTest() override {
    CharacterController::OnLose.Clear();
    CharacterController::OnWin.Clear();
    CharacterController::OnMoveDown.Clear();
    StartAction::OnComplete.Clear();
    JournalState::journal.clear();
  }

  // The robber under `container`, initialized as the composition root does, with a rope.
  void Build() {
    Engine::Node& ropeNode =
        database.Load<Engine::Assets::Prefab>("prefabs/test_rope")->Instantiate(scene, components);
    rope = ropeNode.Get<Controllers::RopeController>();
    // The same two attachments that the prefab lists as endAttachments, so Attached and Detached
    // look at what the rope controller switches.
    attachments = {ropeNode.Get<Engine::RopeAttachment>(),
                   ropeNode.FindChild("End")->Get<Engine::RopeAttachment>()};
    robber = &database.Load<Engine::Assets::Prefab>("prefabs/robber/robber")
                  ->Instantiate(scene, components, {1, 2, 3}, glm::quat(1, 0, 0, 0), &container);
    controller = robber->Get<CharacterController>();
    logic = robber->Get<Engine::Animator>();
    model = robber->FindChild("Model")->Get<Engine::Animator>();
    // The rope is handed over before Initialize, the order the tests rely on for a complete
    // character.
    controller->SetRopeController(rope);
    controller->Initialize();
  }

  // Names of the triggers still pending, in parameter order. It only reads them, so a test can
  // look before a frame lets the machine consume them.
  std::vector<std::string> SetTriggers(const Engine::Animator& animator) const {
    std::vector<std::string> set;
    for (const Engine::AnimatorParameter& parameter : animator.Parameters())
      if (parameter.type == Engine::AnimatorParameterType::Trigger && animator.IsTriggerSet(parameter.hash))
        set.push_back(parameter.name);
    return set;
  }
  // Not the opposite of Detached: with only one end enabled both return false, so a half-released
  // rope fails either check.
  bool Attached() const { return attachments[0]->IsEnabled() && attachments[1]->IsEnabled(); }
  bool Detached() const { return !attachments[0]->IsEnabled() && !attachments[1]->IsEnabled(); }
  Engine::Rigidbody& Body() const { return *robber->Get<Engine::Rigidbody>(); }
  CharacterFootsFollower& Follower() const { return *controller->Follower(); }
  void Frames(int count, float delta = kFrame) { loop.Run(count, delta); }
};

}  // namespace

TEST_F(CharacterControllerTest, InitializeFindsEveryPartAndHandsTheMachineToTheStates) {
  // Opened before Build so that errors from loading the prefab count as well as those from
  // Initialize.
  Engine::LogCapture log;
  Build();
  EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0);
  EXPECT_EQ(controller->Move(), robber->Get<Gameplay::Character::CharacterMoveController>());
  EXPECT_EQ(controller->Ragdoll(), robber->Get<Packages::Ragdoll::Scripts::RagdollController>());
  EXPECT_EQ(controller->Animation(), robber->FindChild("Model")->Get<CharacterAnimationController>());
  EXPECT_EQ(controller->DialoguePoint(), robber->FindChild("DialoguePoint"));
  EXPECT_EQ(controller->Follower(), robber->FindChild("FootsFollower")->Get<CharacterFootsFollower>());
  EXPECT_EQ(controller->RopeController(), rope);
  EXPECT_EQ(controller->Position(), glm::vec3(1, 2, 3));
  EXPECT_EQ(robber->Get<StateMachine>()->Machine(), logic);
  for (JournalState* state : logic->GetBehaviours<JournalState>()) EXPECT_EQ(state->initializeCalls, 1);

  Engine::Di::Container injector;  // the composition root injects the rope
  injector.BindInstance(*rope);
  // Cleared first, so the rope found afterwards can only have come from the container.
  controller->SetRopeController(nullptr);
  controller->Inject(injector);
  EXPECT_EQ(controller->RopeController(), rope);

  controller->Initialize();  // a second call changes nothing
  // A second subscription would raise the relay count to 2 and make listeners hear each step
  // twice.
  EXPECT_EQ(controller->MoveDownRelays(), 1);
  for (JournalState* state : logic->GetBehaviours<JournalState>()) EXPECT_EQ(state->initializeCalls, 1);
}

TEST_F(CharacterControllerTest, ResetPutsTheCharacterBackOnTheRoofFromWhereverHeWas) {
  Build();
  Engine::Node& car = scene.CreateNode("Car");
  car.SetPosition({-4, 0, 9});
  // Everything a finished run leaves behind: fallen, a ragdoll, in the car, turned, triggers pending.
  controller->Lose();
  controller->Ragdoll()->Activate();
  robber->SetParent(&car, true);
  robber->SetLocalEulerAngles({10, 45, 0});
  logic->SetTrigger(StateMachine::Boost);
  model->SetTrigger(CharacterAnimationController::Fever);

  // The top differs from the build position (1, 2, 3) on all three axes, and its values are exact
  // in binary, so the position can be compared with plain equality.
  const Others::Vector3Bounds bounds = Range({0.5f, -1, 0.2f}, {2.25f, 48.5f, -0.75f});
  controller->Reset(bounds);
  EXPECT_EQ(robber->Position(), bounds.max);
  EXPECT_EQ(robber->LocalRotation(), glm::quat(1, 0, 0, 0));
  // Back under the parent he was instantiated with, although he was moved into the car above.
  EXPECT_EQ(robber->Parent(), &container);
  EXPECT_TRUE(Body().IsKinematic());
  EXPECT_FALSE(controller->Ragdoll()->IsActive());
  // Boost and Fever, pending from the old run, are gone. Only the reset itself is left for each
  // machine to take in the next frame.
  EXPECT_EQ(SetTriggers(*logic), std::vector<std::string>{"Reset"});
  EXPECT_EQ(SetTriggers(*model), std::vector<std::string>{"Reset"});
  EXPECT_TRUE(Follower().IsActive());
  // The same bounds also reach the move controller, which measures the descent against them.
  EXPECT_EQ(controller->Move()->BuildingHeightBounds().max, bounds.max);

  Frames(1);
  EXPECT_EQ(NameOf(logic->GetCurrentStateInfo(), kLogicStates), "RoofRest");
  EXPECT_EQ(NameOf(model->GetCurrentStateInfo(), kModelStates), "Idle");
}

TEST_F(CharacterControllerTest, StartTransitionAndStartMoveTriggerTheirMachines) {
  Build();
  controller->Reset(Range({0, 0, 0}, {0, 30, 0}));
  // Lets both machines consume their Reset trigger, so the lists below show only what the next
  // calls set.
  Frames(1);
  controller->StartTransition();
  EXPECT_EQ(SetTriggers(*model), std::vector<std::string>{"Start"});
  EXPECT_TRUE(SetTriggers(*logic).empty());
  // 3 frames of 0.125 s make 0.375 s.
  Frames(3);  // past the 0.15 s cross-fade out of the rest pose
  EXPECT_EQ(NameOf(model->GetCurrentStateInfo(), kModelStates), "Start");

  controller->StartMove();
  // Read before another frame runs, while the trigger is still pending.
  EXPECT_EQ(SetTriggers(*logic), std::vector<std::string>{"StartMove"});
}

TEST_F(CharacterControllerTest, LoseAndCaughtLetGoOfTheRopeAndFallEveryTimeTheyAreCalled) {
  // Caught and Lose are held to the same results, so both run through one body.
  for (bool caught : {false, true}) {
    SCOPED_TRACE(caught ? "Caught" : "Lose");
    Build();
    int losses = 0;
    // The token is needed because losses lives for one pass of the loop only; the listener is
    // removed below before it goes out of scope.
    const Engine::EventToken token = CharacterController::OnLose.Subscribe([&losses] { ++losses; });
    controller->Reset(Range({0, 0, 0}, {0, 30, 0}));
    // Attached first, so that Detached afterwards shows a change and not the state the rope
    // started in.
    rope->Attach();
    ASSERT_TRUE(Attached());

    caught ? controller->Caught() : controller->Lose();
    EXPECT_EQ(losses, 1);
    EXPECT_TRUE(Detached());
    EXPECT_FALSE(Body().IsKinematic()) << "physics takes over";
    EXPECT_FALSE(Follower().IsActive());

    rope->Attach();  // a second call repeats every step
    // Puts back what the first call undid; otherwise the second call could skip its steps and
    // still pass.
    Body().SetKinematic(true);
    caught ? controller->Caught() : controller->Lose();
    EXPECT_EQ(losses, 2);
    EXPECT_TRUE(Detached());
    EXPECT_FALSE(Body().IsKinematic());

    CharacterController::OnLose.Unsubscribe(token);
    scene.Destroy(*robber);
    // The rope goes too, because Build makes a new one along with each robber.
    scene.Destroy(rope->GetNode());
    Frames(1);
  }
}

TEST_F(CharacterControllerTest, FinishRaisesWinAndOutcomesWithoutListenersAreQuiet) {
  Build();
  controller->Finish();  // nobody listens yet
  controller->Lose();
  int wins = 0;
  CharacterController::OnWin.Subscribe([&wins] { ++wins; });
  // Wins is 1 after two calls of Finish: the first came before the subscription and is not
  // delivered late.
  controller->Finish();
  EXPECT_EQ(wins, 1);
}

TEST_F(CharacterControllerTest, PickBonusHidesTheLootOnceAndForgetsIt) {
  Build();
  Engine::LogCapture quiet;
  Engine::Node& loot = scene.CreateNode("Loot");
  auto& bonus = loot.AddComponent<Gameplay::Obstacles::Bonus>();

  // The loot node exists but was not handed to the controller, which does not look for it by
  // itself.
  controller->PickBonus();  // nothing to pick
  EXPECT_TRUE(loot.ActiveSelf());

  // The controller holds the loot through a weak reference, set here by hand. Picking hides the
  // node and empties the reference, which is why the third pick below finds nothing.
  controller->bonus = Engine::Weak<Gameplay::Obstacles::Bonus>(&bonus);
  controller->PickBonus();
  EXPECT_FALSE(loot.ActiveSelf());
  EXPECT_FALSE(controller->bonus);

  loot.SetActive(true);  // shown again (a new run): a second pick without a new bonus does nothing
  controller->PickBonus();
  EXPECT_TRUE(loot.ActiveSelf());
}

TEST_F(CharacterControllerTest, DescentReportsReachListenersOnceOutsideARunAndTwiceInside) {
  std::vector<glm::vec2> early;  // subscribed before Initialize, as the rope and the bar are
  CharacterController::OnMoveDown.Subscribe(
      [&early](float y, float percent) { early.emplace_back(y, percent); });
  Build();
  controller->Reset(Range({0, 0, 0}, {0, 100, 0}));
  // Moves down by 1 and returns what was heard during that step alone. The list comes back as a
  // copy, so the clear in a later call leaves earlier results intact.
  auto reportsOfOneStep = [&] {
    early.clear();
    controller->Move()->MoveDown(1);
    return early;
  };
  const float y0 = robber->Position().y;
  std::vector<glm::vec2> once = reportsOfOneStep();
  ASSERT_EQ(once.size(), 1u);
  // From the top at y = 100 one step leads to 99, and 1 of 100 units is reported as 0.01.
  EXPECT_FLOAT_EQ(once[0].x, y0 - 1);
  EXPECT_NEAR(once[0].y, 0.01f, 1e-5f);

  // Raised by hand instead of playing the start animation. It adds a second relay, so each
  // listener hears one step twice.
  StartAction::OnComplete.Raise();  // the start animation has been left
  EXPECT_EQ(controller->MoveDownRelays(), 2);
  std::vector<glm::vec2> twice = reportsOfOneStep();
  ASSERT_EQ(twice.size(), 2u);
  EXPECT_EQ(twice[0], twice[1]);
  // The height is 98, two below the start: the move was made once and only its report was doubled.
  EXPECT_FLOAT_EQ(twice[0].x, y0 - 2);

  controller->EndGame();
  EXPECT_EQ(reportsOfOneStep().size(), 1u);
  // The count goes from 2 to 1 with the first EndGame and stays at 1 with the second; at 0 the
  // listeners would hear nothing.
  controller->EndGame();  // without a run to end: the reports are not silenced
  EXPECT_EQ(controller->MoveDownRelays(), 1);
  EXPECT_EQ(reportsOfOneStep().size(), 1u);

  // A listener that arrives after Initialize hears the reports too.
  int late = 0;
  CharacterController::OnMoveDown.Subscribe([&late](float, float) { ++late; });
  reportsOfOneStep();
  EXPECT_EQ(late, 1);
}

TEST_F(CharacterControllerTest, ContactsReachTheListeningStateAndAreDroppedWithoutOne) {
  Build();
  // Both corners are the origin, so he stands where the volume and the wall are placed.
  controller->Reset(Range({0, 0, 0}, {0, 0, 0}));
  // A loot volume around him and a solid obstacle he touches.
  Engine::Node& volume = scene.CreateNode("Volume");
  volume.SetTag("Bonus");
  auto& trigger = volume.AddComponent<Engine::BoxCollider>();
  trigger.SetSize({2, 4, 2});
  trigger.SetTrigger(true);
  Engine::Node& wall = scene.CreateNode("Wall");
  wall.SetTag("Obstacle");
  wall.SetPosition({0, 0.9f, 0.4f});
  wall.AddComponent<Engine::BoxCollider>().SetSize({1, 1, 0.4f});

  // Frames of one fixed step each, so physics advances together with the frame count.
  Frames(3, Engine::Time::FixedDelta());  // nobody listens: dropped

  std::vector<std::string> heard;
  // Subscribed as an object with a member function; the same pair is needed again to unsubscribe.
  // It writes through a pointer to the test's list.
  struct Listener {
    std::vector<std::string>* heard;
    void Solid(const Engine::Collision& c) { heard->push_back("solid " + c.GetNode().Tag()); }
    void Enter(Engine::Collider& c) { heard->push_back("enter " + c.GetNode().Tag()); }
    void Stay(Engine::Collider& c) { heard->push_back("stay " + c.GetNode().Tag()); }
  } listener{&heard};
  controller->CollisionEnter.Subscribe(&listener, &Listener::Solid);
  controller->TriggerEnter.Subscribe(&listener, &Listener::Enter);
  controller->TriggerStay.Subscribe(&listener, &Listener::Stay);
  // Switched off and on again, both touch him anew.
  volume.SetActive(false);
  wall.SetActive(false);
  // The contacts made while nobody listened have to end first. Without this frame apart they would
  // simply continue, and no enter would be raised.
  Frames(1, Engine::Time::FixedDelta());
  volume.SetActive(true);
  wall.SetActive(true);
  Frames(3, Engine::Time::FixedDelta());

  // One solid hit and one enter in 3 frames: both report the beginning of a contact, while stay
  // may repeat.
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "solid Obstacle"), 1);
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "enter Bonus"), 1);
  EXPECT_GE(std::count(heard.begin(), heard.end(), "stay Bonus"), 1);
  // rfind with position 0 matches only at the very beginning, so npos means that the first entry
  // is not a stay.
  EXPECT_EQ(heard.front().rfind("stay", 0), std::string::npos) << "enter comes first";

  controller->TriggerStay.Unsubscribe(&listener, &Listener::Stay);
  heard.clear();
  Frames(2, Engine::Time::FixedDelta());
  // Solid and Enter are still subscribed, but their contacts merely go on, so with Stay removed
  // nothing is heard.
  EXPECT_TRUE(heard.empty());
}

TEST_F(CharacterControllerTest, JumpToCarRidesWithTheCarOnlyAfterTheWholeJump) {
  Build();
  controller->Reset(Range({0, 0, 0}, {2, 5, -1}));
  Frames(1);
  Engine::Node& car = scene.CreateNode("Car");
  car.SetPosition({-3, 0, 4});
  // The turned car makes his local position differ from his world position, so keeping the latter
  // is a real check.
  car.SetEulerAngles({0, 90, 0});

  bool done = false;
  // The pointers are parameters and not captures: parameters are copied into the coroutine, while
  // captures stay in the lambda object.
  auto jump = [](CharacterController* character, Engine::Node* to, bool* finished) -> Engine::Routine {
    co_await Engine::NextFrame{};
    co_await character->JumpToCar(*to);
    *finished = true;
  };
  runner.Run(jump(controller, &car, &done));
  loop.Step(kFrame);  // the jump starts in this frame's routines, as the run's sequence does
  EXPECT_FALSE(Follower().IsActive()) << "off from the start";
  int frames = 0;
  // Checks the parent before each step, so the last check falls right before the frame that ends
  // the jump. The bound of 100 stops a jump that does not finish.
  for (; !done && frames <= 100; ++frames) {
    EXPECT_EQ(robber->Parent(), &container) << "not in the car before the jump has played, frame " << frames;
    loop.Step(kFrame);
  }
  EXPECT_EQ(frames, 1 + 8) << "one frame, then the 1 s to-car state";
  EXPECT_EQ(robber->Parent(), &car);
  EXPECT_EQ(robber->Position(), glm::vec3(2, 5, -1)) << "keeps his world position";
  EXPECT_FALSE(Follower().IsActive());

  // He rides away with it, until the next level's reset takes him back.
  car.SetPosition({-3, 0, 10});
  // The car moved from z = 4 to z = 10 without turning, so he moves by the same 6, from -1 to 5.
  EXPECT_NEAR(robber->Position().z, 5.0f, 1e-4f);
  controller->Reset(Range({0, 0, 0}, {2, 5, -1}));
  EXPECT_EQ(robber->Parent(), &container);
}

TEST_F(CharacterControllerTest, JumpToCarEndsQuietlyWhenTheCarIsGone) {
  Build();
  controller->Reset(Range({0, 0, 0}, {0, 5, 0}));
  Frames(1);
  Engine::Node& car = scene.CreateNode("Car");
  const int frames = FramesUntilDone(runner, loop, kFrame, [&] {
    // The car is destroyed just before the jump begins. The jump still takes its full 1 + 8
    // frames, and he stays under his old parent.
    scene.Destroy(car);
    return controller->JumpToCar(car);
  });
  EXPECT_EQ(frames, 9);
  EXPECT_EQ(robber->Parent(), &container);
}

TEST_F(CharacterControllerTest, TheMoneyEffectShowsAtTheEndOfEveryPushOff) {
  Build();
  Engine::LogCapture quiet;  // the effect hides itself without a pool in this scene
  Engine::Node& effect = *robber->FindChild("MoneyEffect");
  const Gameplay::Character::PushOffAnimation pushOff{
      0.125f, {0.0f, -1.0f}, Engine::Ease::Linear, Engine::Ease::Linear};
  // Started directly on the move controller, without the logic machine. The effect is still hidden
  // after one frame and visible after two more.
  controller->Move()->StartPushOff(pushOff);
  Frames(1);
  EXPECT_FALSE(effect.ActiveSelf());
  Frames(2);
  EXPECT_TRUE(effect.ActiveSelf());
  // Asked while the effect is visible: its hiding is already scheduled at the moment it shows.
  EXPECT_TRUE(controller->MoneyEffect()->IsHidePending());
}

TEST_F(CharacterControllerTest, TheFeetFollowerTracksTheFootHeightOnlyWhileOn) {
  Build();
  controller->Reset(Range({0, 0, 0}, {1, 20, 0}));
  Engine::Node& marker = *robber->FindChild("FootsFollower");
  Engine::Node& foot = *robber->FindChild("Model/Body/LeftLeg/LeftShin/LeftFoot");
  const glm::vec3 before = marker.Position();
  Frames(1);
  // Only the height is taken from the foot; x and z have to stay exactly as they were.
  EXPECT_FLOAT_EQ(marker.Position().y, foot.Position().y);
  EXPECT_EQ(marker.Position().x, before.x);
  EXPECT_EQ(marker.Position().z, before.z);

  controller->Lose();  // off: he falls, the marker is left alone
  // Lose hands him to physics. The marker is his child and would sink with him, so he is held
  // still to leave the foot as the only thing that moves.
  Body().SetKinematic(true);
  const float markerY = marker.Position().y;
  // Lowered by 2, a change that a follower still switched on would copy to the marker.
  foot.SetLocalPosition(foot.LocalPosition() + glm::vec3(0, -2, 0));
  Frames(1);
  EXPECT_EQ(marker.Position().y, markerY);
}

TEST_F(CharacterControllerTest, MissingPartsAreReportedAndTheOperationsDoNothing) {
  Engine::LogCapture log;
  Engine::Node& bare = scene.CreateNode("Bare");
  auto& lone = bare.AddComponent<CharacterController>();
  lone.Initialize();
  // At least 4 errors, one run of Initialize on a node that has nothing but the controller. The
  // first message names the node, so the reader can find it.
  EXPECT_GE(log.Count(Engine::LogLevel::Error), 4);
  EXPECT_NE(log.Entries()[0].message.find("Bare"), std::string::npos);
  // These calls have no result to compare; the test passes if they return without a crash.
  lone.Reset(Range({0, 0, 0}, {0, 1, 0}));
  lone.StartTransition();
  lone.StartMove();
  lone.StartGame();
  lone.EndGame();
  lone.Lose();
  lone.PickBonus();
  // Initialize set up its relay even without the parts, and StartGame followed by EndGame brings
  // the count back to it.
  EXPECT_EQ(lone.MoveDownRelays(), 1);
}

TEST_F(CharacterControllerTest, AuthoredReferencesAreRequired) {
  struct Case {
    const char* component;
    const char* field;
  };
  // Each case leaves out just the field it names and supplies the others, so no other omission can
  // cause the error.
  const Case cases[] = {
      {R"({ "type": "CharacterController", "follower": "@:CharacterFootsFollower" })", "dialoguePoint"},
      {R"({ "type": "CharacterController", "dialoguePoint": "@" })", "follower"},
      {R"({ "type": "CharacterFootsFollower" })", "foots"},
  };
  int index = 0;
  for (const Case& c : cases) {
    // A path of its own for each case, bad_character_0 to bad_character_2, so a load cannot return
    // an earlier case's asset.
    const std::string path = "prefabs/bad_character_" + std::to_string(index++);
    // A complete follower comes first in the list, so the reference "@:CharacterFootsFollower" has
    // something to resolve to.
    database.SetJson(path, nlohmann::json::parse(std::string(R"({ "name": "Bad", "components": [
        { "type": "CharacterFootsFollower", "foots": "@" }, )") +
                                                 c.component + "] }"));
    try {
      // Loading alone has to throw; the prefab does not need to be instantiated for the missing
      // field to be noticed.
      database.Load<Engine::Assets::Prefab>(path);
      ADD_FAILURE() << c.field << " was not required";
    } catch (const Engine::Assets::AssetError& e) {
      // The message has to name both the asset and the field, which is what someone editing the
      // data needs to find the mistake.
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.field), std::string::npos) << e.what();
    }
  }
}

TEST_F(CharacterControllerTest, ASceneRopePinsItsEndToTheRobbersRopeEndAndLetsGoOnLose) {
  // As the game scene holds them: the rope a scene object anchored at the roof, its last
  // attachment pinned to the robber's "RopeEnd" by a path into the robber's instance.
  database.SetJson("scenes/test_rope_scene", nlohmann::json::parse(R"({ "nodes": [
    { "prefab": "prefabs/robber/robber", "name": "Robber", "position": [1, 20, -0.25] },
    { "name": "Rope", "position": [1, 24, -0.2],
      "components": [
        { "type": "Rope", "restLength": 4, "spacing": 0.25 },
        { "type": "RopeCursor" },
        { "type": "RopeAttachment", "particle": "first" },
        { "type": "RopeController", "rope": "@Rope:Rope", "cursor": "@Rope:RopeCursor",
          "endAttachments": ["@Rope:RopeAttachment", "@Rope/End:RopeAttachment"] } ],
      "children": [{ "name": "End", "components": [
        { "type": "RopeAttachment", "rope": "@Rope:Rope", "particle": "last", "target": "@Robber/RopeEnd" }] }] } ] })"));
  Engine::Assets::SceneLoader::Load(scene, database, components, "scenes/test_rope_scene");
  Engine::Node& robberNode = *scene.Find("Robber");
  Engine::Node& ropeNode = *scene.Find("Rope");
  auto& character = *robberNode.Get<CharacterController>();
  auto& ropeController = *ropeNode.Get<Controllers::RopeController>();
  const std::vector<Engine::RopeAttachment*> ends = {
      ropeNode.Get<Engine::RopeAttachment>(), ropeNode.FindChild("End")->Get<Engine::RopeAttachment>()};
  Engine::Node* ropeEnd = robberNode.FindChild("RopeEnd");
  ASSERT_NE(ropeEnd, nullptr);
  // The target comes from the scene's own data, before the controller is given the rope.
  EXPECT_EQ(ends[1]->Target(), ropeEnd);
  character.SetRopeController(&ropeController);
  character.Initialize();
  // The top equals his authored position (1, 20, -0.25), so the reset does not carry him away from
  // the rope.
  character.Reset(Range({1, 0, -0.25f}, {1, 20, -0.25f}));

  // 8 frames make 1 s for the rope to settle. Its 4 units are more than the gap of under 2.2
  // between the roof at y = 24 and a rope end above 21.8, so it hangs slack.
  Frames(8);
  const Engine::Rope& simulated = *ropeNode.Get<Engine::Rope>();
  EXPECT_LT(glm::distance(simulated.Positions().back(), ropeEnd->Position()), 0.05f);
  // The first attachment has no target, and its particle stays at the rope's own node.
  EXPECT_LT(glm::distance(simulated.Positions().front(), ropeNode.Position()), 0.05f);
  EXPECT_GT(ropeEnd->Position().y, robberNode.Position().y + 1.8f) << "held above his head";

  character.Lose();  // lets go of the rope: its end no longer follows him
  EXPECT_FALSE(ends[1]->IsEnabled());
}

#if !defined(__SANITIZE_ADDRESS__)
TEST_F(CharacterControllerTest, ADescendingFrameAllocatesNothing) {
  Build();
  controller->Reset(Range({0, 0, 0}, {0, 100, 0}));
  // Puts the character inside a run, so each step is reported through both relays; with the
  // listener below, the 10 steps deliver 20 reports.
  StartAction::OnComplete.Raise();
  CharacterController::OnMoveDown.Subscribe([](float, float) {});
  // First-time allocations are to happen in these frames, before the counter starts.
  Frames(5);
  ::Test::AllocationCounter counter;
  for (int i = 0; i < 10; ++i) {
    controller->Move()->MoveDown(0.1f);
    Frames(1);
  }
  EXPECT_EQ(counter.Count(), 0u);
}
#endif
