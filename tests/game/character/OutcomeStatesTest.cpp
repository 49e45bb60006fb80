// The robber's logic states that run without the player: the roof jump, the boost, and the
// outcomes of a contact (pick, caught, lose, victory), on a robber built from the shipped
// animators with a one-body ragdoll and a rope.
#include <gtest/gtest.h>

#include <fstream>

#include <string>
#include <vector>

#include "CharacterFsmFixture.h"
#include "engine/animation/AnimatorController.h"
#include "engine/assets/AssetError.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsAssets.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderAssets.h"
#include "engine/rope/RopeAssets.h"
#include "engine/rope/RopeAttachment.h"
#include "game/character/CharacterRegistration.h"
#include "game/character/controller/CharacterController.h"
#include "game/character/movement/CharacterMoveController.h"
#include "game/character/states/BoostState.h"
#include "game/character/states/CaughtState.h"
#include "game/character/states/LoseState.h"
#include "game/character/states/PickBonusState.h"
#include "game/character/states/RoofJumpState.h"
#include "game/character/states/VictoryState.h"
#include "game/obstacles/loot/Bonus.h"
#include "game/obstacles/police/Police.h"
#include "game/ragdoll/RagdollController.h"
#include "game/run/RunRegistration.h"
#include "game/run/rope/RopeController.h"

using namespace CharacterFsmTest;
using Gameplay::Character::CharacterController;
using namespace Gameplay::Character::FSM;

namespace {

// Builds a small scene with one robber hanging on a rope, then lets a test put the logic animator
// into a state by Play or SetTrigger, step the frame loop by a fixed time and compare what
// changed. Results are read through the controller, the ragdoll, the animator's parameters and
// static events. The constructor must register types, place any replaced JSON in the database and
// only then load the prefabs. The static events and the journal outlive a fixture, so the
// destructor empties them before the next test subscribes.
struct OutcomeStatesTest : testing::Test {
  // Seconds of the model's pick clip for the next fixture built; 0 keeps the shipped one.
  static inline float pickLength = 0.0f;
  // Seconds of an authored cross-fade from hanging into the pick, for the next fixture built.
  static inline float pickFade = 0.0f;

  // Declared ahead of the database, whose constructor takes its address; members are destroyed in
  // reverse order, so the registry also outlives the database.
  Engine::Assets::ComponentRegistry components;
  Engine::BehaviourRegistry behaviours;
  Engine::Assets::AssetDatabase database{std::string(RAPPEL_SOURCE_DIR) + "/assets", &components};
  // The loop, the physics reference and the runner below are initialised from this scene, so it
  // has to stay above them.
  Engine::Scene scene;
  Engine::FrameLoop loop{scene};
  Engine::PhysicsWorld& physics = scene.GetOrAddSystem<Engine::PhysicsWorld>();
  Others::CoroutineRunner& runner = scene.CreateNode("Runner").AddComponent<Others::CoroutineRunner>();

  Engine::Node* robber = nullptr;
  CharacterController* controller = nullptr;
  Engine::Animator* logic = nullptr;
  Controllers::RopeController* rope = nullptr;
  // Holds the same attachment that the rope prefab lists under endAttachments, so a test can see
  // the rope detach by looking at whether it is enabled.
  std::vector<Engine::RopeAttachment*> attachments;

  // Reads pickLength and pickFade while it runs, so a test has to set them before building the
  // fixture; changing them afterwards has no effect on the robber already loaded.
  OutcomeStatesTest() {
    Engine::RegisterPhysicsComponents(components);
    Engine::RegisterRenderAssets(database, components);
    Engine::RegisterRopeComponents(components);
    Engine::RegisterAnimationAssets(database, components, behaviours);
    Game::RegisterGameComponents(components);
    // The real outcome states with a stand-in for the move state, which only records itself.
    behaviours.Register<Gameplay::Animations::StartAction>("StartAction");
    behaviours.Register<Gameplay::Character::FSM::RoofJumpState>("RoofJumpState");
    behaviours.Register<Gameplay::Character::FSM::BoostState>("BoostState");
    behaviours.Register<Gameplay::Character::FSM::PickBonusState>("PickBonusState");
    behaviours.Register<Gameplay::Character::FSM::CaughtState>("CaughtState");
    behaviours.Register<Gameplay::Character::FSM::LoseState>("LoseState");
    behaviours.Register<Gameplay::Character::FSM::VictoryState>("VictoryState");
    behaviours.Register<JournalState>("MoveState");
    // The replacement goes into the database before the robber prefab is loaded further down, so
    // that the model's animator is built with the clip of this length.
    if (pickLength > 0.0f)
      database.SetJson(
          "animators/robber/clips/pick_loot",
          nlohmann::json{{"length", pickLength}, {"loop", false}, {"curves", nlohmann::json::array()}});
    if (pickFade > 0.0f) {
      // Parses a fresh copy of the model's machine and edits it in memory; the file on disk is
      // untouched, and only this fixture's database gets the edited machine.
      nlohmann::json machine = nlohmann::json::parse(
          std::ifstream(std::string(RAPPEL_SOURCE_DIR) + "/assets/animators/robber/model.json"));
      // A missing key makes at() throw and stops the construction, but a renamed state or target
      // simply matches nothing and leaves the fade as authored. The cross-fade test guards against
      // that by asserting that a transition was seen.
      for (nlohmann::json& state : machine.at("states"))
        if (state.at("name") == "Hang")
          for (nlohmann::json& transition : state.at("transitions"))
            if (transition.at("to") == "PickLoot") transition["duration"] = pickFade;
      database.SetJson("animators/robber/model", machine);
    }
    database.SetJson("prefabs/test_rope", nlohmann::json::parse(R"({
      "name": "Rope",
      "components": [
        { "type": "Rope", "restLength": 8 },
        { "type": "RopeCursor" },
        { "type": "RopeAttachment", "particle": "first" },
        { "type": "RopeController", "rope": "@:Rope", "cursor": "@:RopeCursor",
          "endAttachments": ["@:RopeAttachment"] }
      ] })"));
    // The rope is instantiated first because the controller is handed its RopeController before
    // Initialize runs.
    Engine::Node& ropeNode =
        database.Load<Engine::Assets::Prefab>("prefabs/test_rope")->Instantiate(scene, components);
    rope = ropeNode.Get<Controllers::RopeController>();
    attachments = {ropeNode.Get<Engine::RopeAttachment>()};
    // A start height of 20 matters to the test of the building's bottom, which places its bounds
    // just below it.
    robber = &database.Load<Engine::Assets::Prefab>("prefabs/robber/robber")
                  ->Instantiate(scene, components, {0, 20, 0}, glm::quat(1, 0, 0, 0));
    controller = robber->Get<CharacterController>();
    logic = robber->Get<Engine::Animator>();
    controller->SetRopeController(rope);
    controller->Initialize();
    // One frame passes before the test body, so tests read their start height afterwards and
    // compare differences.
    Frames(1);
  }
  ~OutcomeStatesTest() override {
    // Handlers subscribed by the tests capture local variables by reference. Left in these static
    // events, they would be called in a later test with references to variables that no longer
    // exist.
    CharacterController::OnLose.Clear();
    CharacterController::OnWin.Clear();
    CharacterController::OnMoveDown.Clear();
    PickBonusState::OnLootPicked.Clear();
    Gameplay::Animations::StartAction::OnComplete.Clear();
    JournalState::journal.clear();
  }

  template <typename T>
  T& State() {
    // Returns the instance held by the running logic animator, so fields set through it change how
    // the state behaves. A state type absent from the machine makes at(0) throw instead of giving
    // a bad reference.
    return *logic->GetBehaviours<T>().at(0);
  }
  // With the default step a speed of 4 moves the robber 0.4 a frame, and 10 moves it 1; the
  // distances expected in the tests follow from this.
  void Frames(int count, float delta = 0.1f) { loop.Run(count, delta); }
  float Y() const { return robber->Position().y; }
  std::string LogicState() const { return NameOf(logic->GetCurrentStateInfo(), kLogicStates); }
  Packages::Ragdoll::Scripts::RagdollController& Ragdoll() const { return *controller->Ragdoll(); }

  // A collider tagged `tag`, standing away from the robber so only the test's own calls touch.
  Engine::Collider& Tagged(const std::string& tag) {
    // A new node is made on each call and belongs to the scene, so the returned reference stays
    // usable for the rest of the test.
    Engine::Node& node = scene.CreateNode(tag + "Volume");
    node.SetTag(tag);
    node.SetPosition({50, 0, 0});
    return node.AddComponent<Engine::BoxCollider>();
  }
};

TEST_F(OutcomeStatesTest, RoofJumpDropsItsDistanceTakingTheLastStepWhole) {
  RoofJumpState& jump = State<RoofJumpState>();
  // Set before the trigger, since the state takes up its distance when it is entered.
  jump.downDistance = 1.0f;
  jump.downSpeed = 4.0f;
  const float start = Y();
  logic->SetTrigger("Jump");
  Frames(1);  // enter: the push-off starts, nothing moves yet
  ASSERT_EQ(LogicState(), "RoofJump");
  EXPECT_FALSE(controller->Move()->PushOffOver());
  EXPECT_FLOAT_EQ(Y(), start);
  // The remaining distance goes 1.0, 0.6, 0.2, -0.2. The last step is not cut down to the 0.2
  // still left, so the robber drops 1.2 in all.
  Frames(3);
  EXPECT_NEAR(start - Y(), 1.2f, 1e-4f);
  EXPECT_NEAR(jump.TargetDistance(), -0.2f, 1e-4f);
  Frames(5);  // spent: waits for StartMove
  EXPECT_NEAR(start - Y(), 1.2f, 1e-4f);
  EXPECT_EQ(LogicState(), "RoofJump");
}

TEST_F(OutcomeStatesTest, BoostCountsDistanceDownAndTheMachineLeavesBelowZero) {
  BoostState& boost = State<BoostState>();
  boost.downDistance = 2.0f;
  boost.downSpeed = 10.0f;
  // Play enters the state directly, without needing the conditions of an authored transition.
  logic->Play("Boost");
  const float start = Y();
  Frames(1);  // enter
  ASSERT_EQ(LogicState(), "Boost");
  EXPECT_FLOAT_EQ(logic->GetFloat("Distance"), 2.0f);
  EXPECT_FALSE(controller->Move()->PushOffOver());
  EXPECT_TRUE(controller->TriggerEnter.HasHandlers());
  Frames(3);  // 2 → 1 → 0 → -1: the authored transition takes it back to moving
  EXPECT_NEAR(logic->GetFloat("Distance"), -1.0f, 1e-4f);
  // A distance of 2 gives a drop of 3, because the machine leaves below zero and not at zero: the
  // step taken with exactly 0 left still moves the robber.
  EXPECT_NEAR(start - Y(), 3.0f, 1e-4f);
  Frames(1);
  EXPECT_EQ(LogicState(), "Move");
  EXPECT_FALSE(controller->TriggerEnter.HasHandlers());  // the exit left TriggerEnter
}

TEST_F(OutcomeStatesTest, ABoostThatReachesTheBottomOfTheBuildingWins) {
  BoostState& boost = State<BoostState>();
  boost.downDistance = 10.0f;
  boost.downSpeed = 10.0f;
  Others::Vector3Bounds building;
  // From 20 at one unit a frame, the robber stands at 19 after the first step, above this bottom,
  // and at 18 after the second, below it.
  building.min = {0, 18.5f, 0};
  building.max = {0, 20, 0};
  controller->Move()->Reset(building);
  logic->Play("Boost");
  Frames(1);
  ASSERT_EQ(LogicState(), "Boost");
  Frames(1);  // 19
  EXPECT_EQ(LogicState(), "Boost");
  Frames(1);  // 18: below the bottom, with most of the boost left
  EXPECT_EQ(LogicState(), "Victory");
  // About 8 of the 10 units remain, which shows that the height ended the boost and not the spent
  // distance.
  EXPECT_GT(logic->GetFloat("Distance"), 0.0f);
}

TEST_F(OutcomeStatesTest, BoostHeedsOnlyTheFinishAmongContactsWithoutAnOfficer) {
  logic->Play("Boost");
  Frames(1);
  BoostState& boost = State<BoostState>();
  for (const char* tag : {"Obstacle", "Bonus", "Player", "Ground", "Booster"})
    controller->TriggerEnter.Raise(Tagged(tag));  // a booster volume with no officer above it
  // A null officer is accepted and must leave the Boost trigger unset, as checked next.
  boost.TryBoost(nullptr);
  // The triggers are checked before another frame runs, because a transition could use one up and
  // hide that it had been set.
  EXPECT_FALSE(logic->IsTriggerSet(BoostState::BoostHash));
  EXPECT_FALSE(logic->IsTriggerSet(BoostState::FinishHash));
  EXPECT_FALSE(logic->IsTriggerSet(Engine::StringToHash("Caught")));
  EXPECT_FALSE(logic->IsTriggerSet(Engine::StringToHash("PickBonus")));

  // Raising the event sets the trigger at once, but the machine changes state only in the frame
  // that follows.
  controller->TriggerEnter.Raise(Tagged("Finish"));
  EXPECT_TRUE(logic->IsTriggerSet(BoostState::FinishHash));
  Frames(1);
  EXPECT_EQ(LogicState(), "Victory");
}

TEST_F(OutcomeStatesTest, BoostKicksAnActiveOfficerAndRestartsButNotOneAlreadyKicked) {
  using Gameplay::Obstacles::Police;
  auto prefab = database.Load<Engine::Assets::Prefab>("prefabs/police/police");
  // The officer stands far from the robber, so the contact comes from the raised event and not
  // from physics.
  Police& officer = *prefab->Instantiate(scene, components, {60, 0, 0}, glm::quat(1, 0, 0, 0)).Get<Police>();
  officer.Reset();
  officer.Activate();
  ASSERT_TRUE(officer.IsActive());
  Engine::Node* kick = nullptr;
  std::vector<Engine::Collider*> colliders;
  officer.GetNode().GetAllInChildren<Engine::Collider>(colliders, true);
  // The kick volume is found by its tag among the officer's child colliders; the test stops below
  // if there is none.
  for (Engine::Collider* collider : colliders)
    if (collider->GetNode().CompareTag("Booster")) kick = &collider->GetNode();
  ASSERT_TRUE(kick);

  logic->Play("Boost");
  // One frame enters the boost and the second uses up some distance. Without that second frame the
  // remaining distance would already be full, and a restart could not be told from no restart.
  Frames(2);
  ASSERT_EQ(LogicState(), "Boost");
  const float left = State<BoostState>().TargetDistance();
  controller->TriggerEnter.Raise(*kick->Get<Engine::Collider>());
  // The officer goes inactive inside the event call itself, before any frame runs. That is what
  // lets the second contact below be recognised as already kicked.
  EXPECT_FALSE(officer.IsActive());
  EXPECT_TRUE(logic->IsTriggerSet(BoostState::BoostHash));
  Frames(1);  // the boost starts again from its full distance
  EXPECT_EQ(LogicState(), "Boost");
  EXPECT_GT(State<BoostState>().TargetDistance(), left);
  EXPECT_FLOAT_EQ(logic->GetFloat("Distance"), State<BoostState>().downDistance);
  // A restart must end with a handler attached, or the new boost would miss later contacts.
  EXPECT_TRUE(controller->TriggerEnter.HasHandlers());

  controller->TriggerEnter.Raise(*kick->Get<Engine::Collider>());  // kicked already
  EXPECT_FALSE(logic->IsTriggerSet(BoostState::BoostHash));
}

TEST_F(OutcomeStatesTest, CaughtRagdollsOnlyOnBoosterObstacleOrGroundAndTakesItBackOnReset) {
  logic->Play("Caught");
  Frames(1);
  ASSERT_EQ(LogicState(), "Caught");
  for (const char* tag : {"Finish", "Bonus", "Player"}) {
    // Only the collider is filled in, so the tag is what tells these contacts apart.
    Engine::Collision contact;
    contact.collider = &Tagged(tag);
    controller->CollisionEnter.Raise(contact);
    EXPECT_FALSE(Ragdoll().IsActive()) << tag;
  }
  // The ragdoll is already active when the Ground contact arrives, so this also covers a repeated
  // hit.
  for (const char* tag : {"Obstacle", "Ground"}) {  // the second changes nothing
    Engine::Collision contact;
    contact.collider = &Tagged(tag);
    controller->CollisionEnter.Raise(contact);
    EXPECT_TRUE(Ragdoll().IsActive()) << tag;
  }
  logic->SetTrigger("Reset");
  Frames(1);
  EXPECT_EQ(LogicState(), "RoofRest");
  EXPECT_FALSE(Ragdoll().IsActive());
  // A handler left behind would let a later ground contact turn the robber into a ragdoll outside
  // this state.
  EXPECT_FALSE(controller->CollisionEnter.HasHandlers());
}

TEST_F(OutcomeStatesTest, LoseRaisesOnLoseBeforeTheRagdollDetachesTheRopeAndResetUndoesIt) {
  // Records the ragdoll's state at each call, so one comparison with {false} checks both that the
  // event came exactly once and that the ragdoll was still inactive then.
  std::vector<bool> ragdollAtLose;
  CharacterController::OnLose.Subscribe([&] { ragdollAtLose.push_back(Ragdoll().IsActive()); });
  // A push-off is put in progress on purpose, so that the check on PushOffSequence below shows
  // that losing stops it.
  controller->Move()->StartPushOff(State<RoofJumpState>().pushOffAnimation);
  logic->Play("Lose");
  Frames(1);
  ASSERT_EQ(LogicState(), "Lose");
  EXPECT_EQ(ragdollAtLose, std::vector<bool>{false});
  EXPECT_TRUE(Ragdoll().IsActive());
  EXPECT_FALSE(attachments[0]->IsEnabled());  // detached twice, still simply detached
  EXPECT_FALSE(controller->Move()->PushOffSequence().IsActive());

  logic->SetTrigger("Reset");
  Frames(1);
  EXPECT_FALSE(Ragdoll().IsActive());
}

TEST_F(OutcomeStatesTest, VictoryAnnouncesTheWinOncePerVisitAfterAnyRunningPushOff) {
  int wins = 0;
  CharacterController::OnWin.Subscribe([&] { ++wins; });
  // Entered with no push-off running: the win comes with the enter.
  logic->Play("Victory");
  Frames(1);
  EXPECT_EQ(wins, 1);
  EXPECT_FALSE(controller->Move()->PushOffOver());  // the last push-off
  // Two further seconds in the state must not announce the win again.
  Frames(20);
  EXPECT_EQ(wins, 1);

  // Entered during a push-off: the win waits for it to end.
  logic->SetTrigger("Reset");
  // Leaves Victory, so that the next Play counts as a new visit.
  Frames(1);
  // The push-off has to be running before the state is entered; started later, the win would
  // already have been announced.
  controller->Move()->StartPushOff(State<VictoryState>().pushOffAnimation);
  logic->Play("Victory");
  Frames(1);
  EXPECT_EQ(wins, 1);
  EXPECT_FALSE(State<VictoryState>().Completed());
  // Two seconds are enough for the running push-off to end and the delayed win to arrive.
  Frames(20);
  EXPECT_EQ(wins, 2);
  EXPECT_TRUE(State<VictoryState>().Completed());
}

TEST_F(OutcomeStatesTest, PickSnapsToTheLootAnnouncesItBeforeHidingItAndMovesOn) {
  Engine::Node& loot = scene.CreateNode("Loot");
  loot.SetPosition({1, 19, 0});
  Gameplay::Obstacles::Bonus& bonus = loot.AddComponent<Gameplay::Obstacles::Bonus>();
  // The controller holds the loot weakly; the final check expects this handle to be empty once the
  // pick is done.
  controller->bonus = Engine::Weak<Gameplay::Obstacles::Bonus>(&bonus);
  std::vector<bool> lootShownAtPick;
  glm::vec3 pickedAt{0.0f};
  PickBonusState::OnLootPicked.Subscribe([&](const Engine::Assets::Prefab*, glm::vec3 position) {
    // Reads the loot's visibility at the moment of the event. Together with the check after the
    // loop, this proves the order: announced while shown, hidden afterwards.
    lootShownAtPick.push_back(loot.ActiveSelf());
    pickedAt = position;
  });
  logic->Play("PickBonus");
  // The limit of 100 frames, 10 seconds, turns a pick that never finishes into a failed check
  // instead of an endless loop.
  for (int frame = 0; frame < 100 && LogicState() != "Move"; ++frame) Frames(1);
  EXPECT_EQ(LogicState(), "Move");
  EXPECT_EQ(lootShownAtPick, std::vector<bool>{true});
  EXPECT_NEAR(pickedAt.x, 1.0f, 1e-4f);
  EXPECT_NEAR(pickedAt.y, 19.0f, 1e-4f);
  EXPECT_FALSE(loot.ActiveSelf());
  EXPECT_FALSE(controller->bonus);
}

TEST_F(OutcomeStatesTest, PickWithTheLootGoneReturnsToMoving) {
  // No bonus has been given to the controller, so the pick has no target and must still find its
  // way out.
  logic->Play("PickBonus");
  Frames(2);
  EXPECT_EQ(LogicState(), "Move");
}

TEST_F(OutcomeStatesTest, PickInterruptedByResetTakesNoLootAndLeavesNoStartMove) {
  Engine::Node& loot = scene.CreateNode("Loot");
  loot.SetPosition({1, 19, 0});
  controller->bonus =
      Engine::Weak<Gameplay::Obstacles::Bonus>(&loot.AddComponent<Gameplay::Obstacles::Bonus>());
  int picked = 0;
  PickBonusState::OnLootPicked.Subscribe([&](const Engine::Assets::Prefab*, glm::vec3) { ++picked; });
  logic->Play("PickBonus");
  // A single frame enters the pick with the loot still about 1.4 units away, so the reset arrives
  // before it can be taken.
  Frames(1);
  ASSERT_EQ(LogicState(), "PickBonus");
  logic->SetTrigger("Reset");
  // Three seconds leave time for any part of the pick that survived the reset to show itself by
  // taking the loot.
  Frames(30);
  EXPECT_EQ(LogicState(), "RoofRest");
  EXPECT_EQ(picked, 0);
  EXPECT_TRUE(loot.ActiveSelf());
  // A trigger left set could fire a transition long after the interrupted pick.
  EXPECT_FALSE(logic->IsTriggerSet(PickBonusState::StartMoveHash));
}

// The pick waits for the model's pick to show: its whole length when short, a quarter second
// of a long one.
TEST(OutcomePickWaitTest, WaitsTheModelsPickWhenShortAndAQuarterSecondOtherwise) {
  // Pairs a clip length with the wait expected for it. With the 0.5 second picks tested below,
  // which are waited out whole, these cases place the change to a quarter second somewhere between
  // 0.5 and 1 second.
  struct Case {
    float clip;
    float wait;
  };
  for (const Case c : {Case{0.4f, 0.4f}, Case{1.0f, 0.25f}, Case{3.0f, 0.25f}}) {
    // GoogleTest leaves TestBody pure virtual, so an empty one is needed to build the fixture by
    // hand. This gives each case its own scene and its own clip length, which TEST_F could not do
    // within one test.
    struct Fixture : OutcomeStatesTest {
      void TestBody() override {}
    };
    OutcomeStatesTest::pickLength = c.clip;
    Fixture fixture;
    // Put back at once, as the static would otherwise shorten or lengthen the pick in fixtures
    // built later.
    OutcomeStatesTest::pickLength = 0.0f;
    // A sixteenth of a second is exact in binary, so the frame times add up without rounding
    // errors.
    constexpr float kStep = 0.0625f;
    Engine::Node& loot = fixture.scene.CreateNode("Loot");
    loot.SetPosition(fixture.robber->Position());  // no way to go: the snap arrives at once
    fixture.controller->bonus =
        Engine::Weak<Gameplay::Obstacles::Bonus>(&loot.AddComponent<Gameplay::Obstacles::Bonus>());
    int picked = -1;
    int frame = 0;
    // The handler captures the loop counter by reference and so stores the number of the frame in
    // which the loot was taken; -1 means not yet.
    PickBonusState::OnLootPicked.Subscribe([&](const Engine::Assets::Prefab*, glm::vec3) { picked = frame; });
    fixture.robber->FindChild("Model")->Get<Engine::Animator>()->Play("Hang");  // hanging on the rope
    fixture.Frames(1, kStep);
    fixture.logic->Play("PickBonus");
    int pickShown = -1;
    for (; frame < 100 && picked < 0; ++frame) {
      fixture.Frames(1, kStep);
      // Notes the first frame after which the model reports a state of the clip's length. The wait
      // is counted from there, not from the moment the logic state was entered.
      if (pickShown < 0 && fixture.controller->Animation()->CurrentStateLength() == c.clip) pickShown = frame;
    }
    ASSERT_GE(pickShown, 0) << c.clip;
    ASSERT_GE(picked, 0) << c.clip;
    const float waited = static_cast<float>(picked - pickShown) * kStep;
    EXPECT_GE(waited, c.wait - 1e-4f) << c.clip;
    // Two extra steps allow for waits that end on whole frames. A 0.4 second clip passes with 7 or
    // 8 frames, 0.4375 or 0.5 seconds, and a quarter second passes with 4 to 6.
    EXPECT_LE(waited, c.wait + 2.0f * kStep) << c.clip;
  }
}

// Picked while the model cross-fades from hanging into the pick, the wait is the pick's
// length, not the length of the hang being faded out.
TEST(OutcomePickWaitTest, DuringACrossFadeWaitsThePickBeingFadedIn) {
  struct Fixture : OutcomeStatesTest {
    void TestBody() override {}
  };
  OutcomeStatesTest::pickLength = 0.5f;
  OutcomeStatesTest::pickFade = 0.2f;
  Fixture fixture;
  OutcomeStatesTest::pickLength = 0.0f;
  OutcomeStatesTest::pickFade = 0.0f;
  constexpr float kStep = 0.0625f;
  Engine::Node& loot = fixture.scene.CreateNode("Loot");
  loot.SetPosition(fixture.robber->Position());
  fixture.controller->bonus =
      Engine::Weak<Gameplay::Obstacles::Bonus>(&loot.AddComponent<Gameplay::Obstacles::Bonus>());
  int picked = -1;
  int frame = 0;
  PickBonusState::OnLootPicked.Subscribe([&](const Engine::Assets::Prefab*, glm::vec3) { picked = frame; });
  Engine::Animator& model = *fixture.robber->FindChild("Model")->Get<Engine::Animator>();
  model.Play("Hang");
  fixture.Frames(1, kStep);
  fixture.logic->Play("PickBonus");
  bool faded = false;
  for (; frame < 100 && picked < 0; ++frame) {
    fixture.Frames(1, kStep);
    // Remembers a transition seen in any frame, since the fade is over by the time the loop ends.
    faded = faded || model.IsInTransition();
  }
  ASSERT_TRUE(faded) << "the pick was entered through the authored cross-fade";
  ASSERT_GE(picked, 0);
  // Counted from the start of the logic's pick, as the fade begins with it, hence the wider upper
  // limit: 8 to 11 frames pass, while a quarter-second wait would end after about 4.
  const float waited = static_cast<float>(picked) * kStep;
  EXPECT_GE(waited, 0.5f) << "the 1.6 s hang would have given a quarter second";
  EXPECT_LE(waited, 0.5f + 3.0f * kStep);
}

// A pick that starts while the shipped model fades from a push-off into the hang: the model
// takes "PickLoot" only once the fade has ended, and the loot is taken the pick's whole
// length after it shows, at every start within the fade. (The wait once measured the hang
// being faded in and took the loot 0.17-0.23 s after the pick showed.)
TEST(OutcomePickWaitTest, StartedDuringThePushOffFadeWaitsTheWholePick) {
  constexpr float kStep = 1.0f / 64.0f;  // the shipped fade is 0.1 s: 6.4 frames
  constexpr float kPick = 0.5f;          // seconds of the shipped pick clip
  // Starts 0 to 7 frames after the fade is first seen. The last one, 7/64 or about 0.109 seconds
  // later, falls just past the 0.1 second fade, so the end of the fade is covered too.
  for (int framesIntoFade = 0; framesIntoFade < 8; ++framesIntoFade) {
    SCOPED_TRACE(std::to_string(framesIntoFade) + " frames into the fade");
    struct Fixture : OutcomeStatesTest {
      void TestBody() override {}
    };
    Fixture fixture;
    Engine::Node& loot = fixture.scene.CreateNode("Loot");
    loot.SetPosition(fixture.robber->Position());  // the snap arrives at once
    fixture.controller->bonus =
        Engine::Weak<Gameplay::Obstacles::Bonus>(&loot.AddComponent<Gameplay::Obstacles::Bonus>());
    int picked = -1;
    int frame = 0;
    PickBonusState::OnLootPicked.Subscribe([&](const Engine::Assets::Prefab*, glm::vec3) { picked = frame; });
    Engine::Animator& model = *fixture.robber->FindChild("Model")->Get<Engine::Animator>();
    model.Play("PushOff");
    // Runs the push-off until its own transition begins, so the starts are measured from the fade
    // and do not depend on the clip's length.
    for (int i = 0; i < 100 && !model.IsInTransition(); ++i) fixture.Frames(1, kStep);
    ASSERT_TRUE(model.IsInTransition()) << "the push-off fades into the hang";
    // Zero frames run nothing on the first pass, which starts the pick in the very frame the fade
    // was found.
    fixture.Frames(framesIntoFade, kStep);
    fixture.logic->Play("PickBonus");
    int pickShown = -1;
    for (; frame < 200 && picked < 0; ++frame) {
      fixture.Frames(1, kStep);
      // The state is recognised by name here, because this fixture keeps the shipped clip and the
      // model may still be finishing its fade when the pick starts.
      if (pickShown < 0 && model.GetCurrentStateInfo().IsName("PickLoot")) pickShown = frame;
    }
    ASSERT_GE(pickShown, 0);
    ASSERT_GE(picked, 0);
    const float waited = static_cast<float>(picked - pickShown) * kStep;
    EXPECT_GE(waited, kPick - 1e-4f);
    // Half a second is 32 of these steps, so 32 to 34 frames pass.
    EXPECT_LE(waited, kPick + 2.0f * kStep);
  }
}

TEST_F(OutcomeStatesTest, AuthoredFieldsAreReadAndBadValuesNamed) {
  // The snap speed of 0 sits in the second behaviour of the state, and the checks below require
  // the error to point at that field.
  database.SetJson("animators/test_states", nlohmann::json::parse(R"({
    "parameters": [], "entry": "A",
    "states": [{ "name": "A", "behaviours": [
      { "type": "BoostState", "downSpeed": 3, "downDistance": 7,
        "pushOffAnimation": { "duration": 0.5, "bounds": { "min": 0, "max": -2 } } },
      { "type": "PickBonusState", "snapSpeed": 0 } ] }] })"));
  try {
    database.Load<Engine::AnimatorController>("animators/test_states");
    // Reached only if loading did not throw; without it, an accepted zero would let the test pass
    // unnoticed.
    FAIL() << "a snap speed of 0 loaded";
  } catch (const Engine::Assets::AssetError& error) {
    const std::string message = error.what();
    // The message has to name both the asset and the field, so that whoever edits the JSON can
    // find the bad value.
    EXPECT_NE(message.find("animators/test_states"), std::string::npos) << message;
    EXPECT_NE(message.find("snapSpeed"), std::string::npos) << message;
  }
}

}  // namespace
